// The page's weight and speed beside a bare Qt-for-WebAssembly window with one line edit, built and served
// the same way: the time from navigation to the first painted picture, and the bytes the server sends (the
// brotli copies: Chromium asks for them from this machine as over https). Rounds alternate between the two
// pages, each in a fresh tab that loads everything from the server: past the browser's cache and the
// page's service worker. Prints JSON; figures only.
//   node bench_load.js <program's folder> <bare window's folder> [rounds]
'use strict';

const { BrowserSession, LAYOUT, cellFillPoint, near, sleep, squareCentre } = require('./browsersession');

const [programFolder, bareFolder, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText || 7);
const VIEWPORT = [1280, 720];
// The bare window's line edit, at the place of Edit1, and a point of the ground beyond the design.
const BARE_EDIT = [41, 64];
const GROUND = [1150, 300];
// How long a load may take before the run gives up.
const LOAD_LIMIT_MS = 120000;

const pages = {
    program: { folder: programFolder,
               painted: (shot) => near(shot.pixel(...cellFillPoint(1)), LAYOUT.cells[1].colour) &&
                                  near(shot.pixel(...squareCentre(3)), LAYOUT.squares[3].colour) &&
                                  near(shot.pixel(...GROUND), LAYOUT.ground) },
    bare: { folder: bareFolder,
            painted: (shot) => near(shot.pixel(...GROUND), LAYOUT.ground) &&
                               !near(shot.pixel(...BARE_EDIT), LAYOUT.ground) },
};

async function measure(session) {
    const tab = await session.browser.newPage();
    await tab.setViewport({ width: VIEWPORT[0], height: VIEWPORT[1], deviceScaleFactor: 1 });
    const network = await tab.createCDPSession();
    await network.send('Network.enable');
    await network.send('Network.setCacheDisabled', { cacheDisabled: true });
    await network.send('Network.setBypassServiceWorker', { bypass: true });
    let bytes = 0;
    network.on('Network.loadingFinished', (event) => { bytes += event.encodedDataLength; });
    const { Screenshot } = require('./browsersession');
    const started = Date.now();
    const deadline = started + LOAD_LIMIT_MS;
    await tab.goto(session.url, { waitUntil: 'load', timeout: LOAD_LIMIT_MS });
    let firstPicture = null;
    while (Date.now() < deadline) {
        const shot = new Screenshot(await tab.screenshot({ type: 'png' }));
        if (session.painted(shot)) { firstPicture = Date.now() - started; break; }
    }
    await sleep(500);  // the last responses are counted
    await tab.close();
    return { firstPicture, bytes };
}

(async () => {
    const sessions = {};
    for (const [name, page] of Object.entries(pages)) {
        sessions[name] = await BrowserSession.start(page.folder);
        sessions[name].painted = page.painted;
    }
    const figures = { program: { firstPicture: [], bytes: [] }, bare: { firstPicture: [], bytes: [] } };
    try {
        for (let round = 0; round < rounds; round++) {
            const order = round % 2 ? ['bare', 'program'] : ['program', 'bare'];
            for (const name of order) {
                const { firstPicture, bytes } = await measure(sessions[name]);
                if (firstPicture === null) throw new Error(`${name}: no first picture within two minutes`);
                figures[name].firstPicture.push(firstPicture);
                figures[name].bytes.push(bytes);
            }
        }
    } finally {
        for (const session of Object.values(sessions)) await session.stop();
    }
    console.log(JSON.stringify(figures));
})().catch((error) => { console.error(error.stack || String(error)); process.exitCode = 1; });
