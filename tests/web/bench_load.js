// The page's weight and speed beside a bare Qt-for-WebAssembly window with one line edit, built and served
// the same way: the time from navigation to the first painted picture, and the bytes the server sends (the
// brotli copies: Chromium asks for them from this machine as over https). Each variant of the page (a web
// build linked its own way) is paired with the bare window built alike. Rounds go through every page of
// every variant, each round in another order, each page in a fresh tab that loads everything from the
// server: past the browser's cache and the page's service worker. Each load is also split where the .wasm
// is compiled and instantiated, and after the first picture the page is left alone for a while: how busy it
// keeps the browser then (its tasks' time per second, as Chromium counts it). Prints JSON; figures only.
//   node bench_load.js <rounds> <variant> <program's folder> <bare window's folder> [<variant> ...]
'use strict';

const fs = require('fs');
const path = require('path');
const { BrowserSession, LAYOUT, Screenshot, cellFillPoint, near, sleep, squareCentre } = require('./browsersession');

const VIEWPORT = [1280, 720];
// The bare window's line edit, at the place of Edit1, and a point of the ground beyond the design.
const BARE_EDIT = [41, 64];
const GROUND = [1150, 300];
// How long a load may take before the run gives up.
const LOAD_LIMIT_MS = 120000;
// After the first picture: a pause for what start-up left queued, then the time the page is watched idling.
const IDLE_SETTLE_MS = 1000;
const IDLE_WATCH_MS = 3000;

// Runs in the page before its own scripts: notes when its .wasm has been compiled and instantiated, in ms
// from navigation, which splits a load into the download and compile of the .wasm and the run of the
// program up to its first picture.
function noteInstantiation() {
    for (const name of ['instantiateStreaming', 'instantiate']) {
        const original = WebAssembly[name];
        WebAssembly[name] = function (...args) {
            return original.apply(this, args).then((result) => {
                window.vzInstantiated = window.vzInstantiated ?? performance.now();
                return result;
            });
        };
    }
}

const painted = {
    program: (shot) => near(shot.pixel(...cellFillPoint(1)), LAYOUT.cells[1].colour) &&
                       near(shot.pixel(...squareCentre(3)), LAYOUT.squares[3].colour) &&
                       near(shot.pixel(...GROUND), LAYOUT.ground),
    bare: (shot) => near(shot.pixel(...GROUND), LAYOUT.ground) && !near(shot.pixel(...BARE_EDIT), LAYOUT.ground),
};

function parseArguments([roundsText, ...rest]) {
    const rounds = Number(roundsText);
    if (!Number.isInteger(rounds) || rounds < 1 || rest.length === 0 || rest.length % 3 !== 0)
        throw new Error('usage: node bench_load.js <rounds> <variant> <program folder> <bare folder> [...]');
    const variants = [];
    for (let i = 0; i < rest.length; i += 3) {
        if (variants.some((variant) => variant.name === rest[i])) throw new Error(`two variants named ${rest[i]}`);
        variants.push({ name: rest[i], folders: { program: rest[i + 1], bare: rest[i + 2] } });
    }
    return { rounds, variants };
}

// The bytes of the site's .wasm (in the folder of its build), as built and as its gzip and brotli copies
// (scripts/web-site.py).
function wasmSizes(site) {
    const found = [];
    for (const entry of fs.readdirSync(site, { withFileTypes: true })) {
        if (!entry.isDirectory()) continue;
        for (const name of fs.readdirSync(path.join(site, entry.name)))
            if (name.endsWith('.wasm')) found.push(path.join(site, entry.name, name));
    }
    if (found.length !== 1) throw new Error(`${site}: ${found.length} .wasm files, not one`);
    const size = (file) => fs.statSync(file).size;
    return { raw: size(found[0]), gzip: size(`${found[0]}.gz`), brotli: size(`${found[0]}.br`) };
}

// The order of round `round`: the pages turned by one place each round, and backwards every other round,
// so each page comes first, last and beside each other page about equally often.
function orderOf(pages, round) {
    const turned = pages.map((_, i) => pages[(i + round) % pages.length]);
    return round % 2 ? turned.reverse() : turned;
}

async function measure(session, isPainted) {
    const tab = await session.browser.newPage();
    await tab.setViewport({ width: VIEWPORT[0], height: VIEWPORT[1], deviceScaleFactor: 1 });
    const network = await tab.createCDPSession();
    await network.send('Network.enable');
    await network.send('Network.setCacheDisabled', { cacheDisabled: true });
    await network.send('Network.setBypassServiceWorker', { bypass: true });
    await network.send('Performance.enable');
    const busy = async () => {
        const { metrics } = await network.send('Performance.getMetrics');
        const value = (name) => metrics.find((metric) => metric.name === name).value;
        return { tasks: value('TaskDuration'), at: value('Timestamp') };
    };
    let bytes = 0;
    network.on('Network.loadingFinished', (event) => { bytes += event.encodedDataLength; });
    await tab.evaluateOnNewDocument(noteInstantiation);
    const started = Date.now();
    const deadline = started + LOAD_LIMIT_MS;
    await tab.goto(session.url, { waitUntil: 'load', timeout: LOAD_LIMIT_MS });
    let firstPicture = null;
    while (Date.now() < deadline) {
        const shot = new Screenshot(await tab.screenshot({ type: 'png' }));
        if (isPainted(shot)) { firstPicture = Date.now() - started; break; }
    }
    const instantiated = Math.round(await tab.evaluate(() => window.vzInstantiated ?? NaN));
    let idle = null;
    if (firstPicture !== null) {
        await sleep(IDLE_SETTLE_MS);
        const before = await busy();
        await sleep(IDLE_WATCH_MS);
        const after = await busy();
        // Milliseconds of the browser's tasks per second of idling.
        idle = Math.round(1000 * (after.tasks - before.tasks) / (after.at - before.at) * 10) / 10;
    }
    await tab.close();
    return { firstPicture, bytes, instantiated, idle };
}

(async () => {
    const { rounds, variants } = parseArguments(process.argv.slice(2));
    const pages = [];
    const figures = {};
    const sessions = [];
    try {
        for (const variant of variants) {
            figures[variant.name] = {};
            for (const kind of ['program', 'bare']) {
                const session = await BrowserSession.start(variant.folders[kind]);
                sessions.push(session);
                figures[variant.name][kind] = { firstPicture: [], instantiated: [], bytes: [], idle: [],
                                                wasm: wasmSizes(variant.folders[kind]) };
                pages.push({ variant: variant.name, kind, session });
            }
        }
        for (let round = 0; round < rounds; round++) {
            for (const page of orderOf(pages, round)) {
                const { firstPicture, bytes, instantiated, idle } = await measure(page.session, painted[page.kind]);
                if (firstPicture === null)
                    throw new Error(`${page.variant}, ${page.kind}: no first picture within two minutes`);
                const figure = figures[page.variant][page.kind];
                figure.firstPicture.push(firstPicture);
                figure.instantiated.push(instantiated);
                figure.bytes.push(bytes);
                figure.idle.push(idle);
            }
        }
    } finally {
        for (const session of sessions) await session.stop();
    }
    console.log(JSON.stringify(figures));
})().catch((error) => { console.error(error.stack || String(error)); process.exitCode = 1; });
