// The site around the program, in a headless browser: after one visit the page opens with the network gone
// or the site down; a newer build served over an older visit replaces it whole; the page installs as an
// app (Chromium); and the project's server (scripts/run-web.sh, scripts/serve-web.py) sends the compressed
// copies to the clients that take them and nothing from outside the site. Run by test_page.js, after its
// tests.
'use strict';

const { execFile, spawn } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { PNG } = require('pngjs');
const { BLACK, FIRST_PICTURE_MS, LAYOUT, PageServer, cellFillPoint, grey, scaled, squareCentre,
        startupPicture } = require('./browsersession');

// The tests of the server alone, which no browser takes part in, run in the first browser's pass only.
const SERVER_ONLY = { browsers: ['chromium'], why: 'no browser takes part: run in the Chromium pass' };

const TOP = path.join(__dirname, '..', '..');
const PROGRAM_NAME = 'vedurazaravaza';
const PROGRAM_FILES = [`${PROGRAM_NAME}.js`, `${PROGRAM_NAME}.wasm`, 'qtloader.js'];
const VIEWPORT = [1280, 720];
// The page names its build, and the program's files are in the folder of that name.
const BUILD_IN_PAGE = /var vzBuild = '([0-9a-f]{16})'/;
// Time enough for the service worker to copy the whole build after the first picture.
const KEPT_MS = 60000;
// run-web.sh checks the build first (scripts/build-web.sh), which finds it up to date.
const RUN_WEB_START_MS = 120000;
const REQUEST_MS = 30000;

const cacheOf = (build) => `${PROGRAM_NAME}-${build}`;

function siteBuild(folder) {
    const found = BUILD_IN_PAGE.exec(fs.readFileSync(path.join(folder, 'index.html'), 'utf8'));
    if (!found) throw new Error(`${folder}/index.html names no build`);
    return found[1];
}

function scratchFolder() { return fs.mkdtempSync(path.join(os.tmpdir(), 'vz-site-')); }

async function openProgram(session, site) {
    const page = await session.openPage(...VIEWPORT, '', site);
    await page.waitForPixels(startupPicture(), 'the start-up picture', FIRST_PICTURE_MS);
    return page;
}

// Waits until the page's service worker controls it and keeps its build.
async function waitUntilKept(page, build) {
    await page.waitForPage(async (name) => navigator.serviceWorker.controller !== null &&
                                           (await caches.keys()).includes(name),
                           cacheOf(build), `the page's build ${build} kept for use offline`, KEPT_MS);
}

async function reload(page) {
    await page.page.reload({ waitUntil: 'load', timeout: scaled(FIRST_PICTURE_MS) });
}

// The page shows its start-up picture, and a level typed into Edit1 (which has the keyboard on arrival)
// commits on Enter.
async function checkProgramRuns(page, what) {
    await page.waitForPixels(startupPicture(), `the start-up picture ${what}`, FIRST_PICTURE_MS);
    await page.key('a', ['Control']);
    await page.typeText('77');
    await page.key('Enter');
    await page.waitForPixels([[cellFillPoint(1), grey(77)], [squareCentre(1), BLACK]], `Edit1 after 77 and Enter ${what}`);
}

// Whether the page (through its service worker) still reaches a server: it asks for a file nobody keeps.
async function serverReached(page) {
    return page.page.evaluate(() => fetch(`no-such-file-${Date.now()}`).then((answer) => `answered ${answer.status}`,
                                                                                 () => ''));
}

// Takes the network away from the page and from its service worker (which DevTools' offline mode of a page
// does not reach by itself), or gives it back.
async function setOffline(session, page, offline) {
    await page.page.setOfflineMode(offline);
    const origin = new URL(page.page.url()).origin;
    for (const target of session.browser.targets()) {
        if (target.type() !== 'service_worker' || !target.url().startsWith(origin)) continue;
        const worker = await target.createCDPSession();
        await worker.send('Network.enable');
        await worker.send('Network.emulateNetworkConditions',
                          { offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    }
}

// One request as a client other than a browser makes it: the path as it is written, the headers given.
function request(url, requestPath, headers = {}) {
    const { hostname, port } = new URL(url);
    return new Promise((resolve, reject) => {
        const asked = http.request({ hostname, port, path: requestPath, headers, timeout: scaled(REQUEST_MS) },
                                   (answer) => {
                                       const chunks = [];
                                       answer.on('data', (chunk) => chunks.push(chunk));
                                       answer.on('end', () => resolve({ status: answer.statusCode,
                                                                        headers: answer.headers,
                                                                        body: Buffer.concat(chunks) }));
                                   });
        asked.on('timeout', () => asked.destroy(new Error(`no answer to ${requestPath} in time`)));
        asked.on('error', reject);
        asked.end();
    });
}

function decoded(answer) {
    switch (answer.headers['content-encoding']) {
    case 'br': return zlib.brotliDecompressSync(answer.body);
    case 'gzip': return zlib.gunzipSync(answer.body);
    case undefined: return answer.body;
    default: throw new Error(`unexpected Content-Encoding ${answer.headers['content-encoding']}`);
    }
}

const sha256 = (data) => crypto.createHash('sha256').update(data).digest('hex');

// Makes a newer build in `site` over the one there, as scripts/build-web.sh does after a change: the same
// program with its .js changed by a comment. Resolves to the newer build's name.
async function deployNewerBuild(site, scratch) {
    const older = siteBuild(site);
    const linked = path.join(scratch, 'linked');
    fs.mkdirSync(linked);
    for (const name of PROGRAM_FILES) fs.copyFileSync(path.join(site, older, name), path.join(linked, name));
    fs.appendFileSync(path.join(linked, `${PROGRAM_NAME}.js`), '\n// a newer build\n');
    await new Promise((resolve, reject) => {
        execFile('/usr/bin/python3', ['-B', path.join(TOP, 'scripts', 'web-site.py'), linked, site],
                 { timeout: scaled(RUN_WEB_START_MS) },
                 (error, stdout, stderr) => (error ? reject(new Error(`web-site.py: ${stderr || error.message}`))
                                                   : resolve()));
    });
    const newer = siteBuild(site);
    if (newer === older) throw new Error(`the changed program gave the same build ${older}`);
    return newer;
}

// Starts scripts/run-web.sh on a free port in a process group of its own; resolves to the folder it
// serves, its address and the process.
async function startRunWeb() {
    const script = spawn('bash', [path.join(TOP, 'scripts', 'run-web.sh'), '0'],
                         { detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
    let said = '';
    script.stderr.on('data', (data) => { said = (said + data).slice(-2000); });
    const started = new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`run-web.sh did not start serving: ${said}`)),
                                 scaled(RUN_WEB_START_MS));
        let out = '';
        script.stdout.on('data', (data) => {
            out += data;
            const folder = /^Serving (.+)$/m.exec(out);
            const address = /^Open (http:\/\/127\.0\.0\.1:\d+\/) /m.exec(out);
            if (folder && address) {
                clearTimeout(timer);
                resolve({ folder: folder[1], url: address[1] });
            }
        });
        script.on('exit', (code) => { clearTimeout(timer); reject(new Error(`run-web.sh ended (${code}): ${said}`)); });
    });
    try {
        return { script, ...(await started) };
    } catch (error) {
        stopGroup(script);
        throw error;
    }
}

function stopGroup(child) {
    try {
        process.kill(-child.pid, 'SIGTERM');
    } catch (error) {
        if (error.code !== 'ESRCH') throw error;
    }
}

// How the page loses its site after a visit: the network goes (as the browser's offline mode sets it), or
// the site goes down. Firefox's offline mode for a driver (WebDriver BiDi) holds back the page's own
// requests but not its service worker's, unlike a network that is gone.
const LOSSES = [
    { what: 'with the network gone', cut: (session, page) => setOffline(session, page, true), browsers: ['chromium'],
      why: 'WebDriver BiDi\'s offline mode does not reach the page\'s service worker' },
    { what: 'with the site down', cut: (session, page, server) => server.stop() },
];

const tests = [
    ...LOSSES.map(({ what, cut, browsers, why }) => ({
        name: `offline after one visit: ${what}, a reload shows the start-up picture and Enter commits`,
        browsers,
        why,
        async run(session) {
            // A site of its own address: the browser has not seen it before.
            const server = new PageServer(session.folder);
            try {
                const page = await openProgram(session, await server.start());
                await waitUntilKept(page, siteBuild(session.folder));
                await cut(session, page, server);
                await reload(page);
                await checkProgramRuns(page, `after a reload ${what}`);
                const reached = await serverReached(page);
                if (reached) throw new Error(`${what}, the page still reached the server: ${reached}`);
            } finally {
                await server.stop();
            }
        },
    })),
    {
        name: 'a newer build served over an older visit replaces it on the next reload: the page runs the newer ' +
              'build with none of the older one\'s files, the older cache goes, and offline the newer build opens',
        async run(session) {
            const scratch = scratchFolder();
            const site = path.join(scratch, 'site');
            fs.cpSync(session.folder, site, { recursive: true });
            const server = new PageServer(site);
            try {
                const page = await openProgram(session, await server.start());
                const older = siteBuild(site);
                await waitUntilKept(page, older);
                const newer = await deployNewerBuild(site, scratch);

                await reload(page);
                await checkProgramRuns(page, 'of the newer build');
                const shown = await page.page.evaluate(() => vzBuild);
                if (shown !== newer) throw new Error(`the reloaded page runs build ${shown}, not the newer ${newer}`);
                const loaded = await page.page.evaluate(() => performance.getEntriesByType('resource')
                    .map((entry) => new URL(entry.name).pathname));
                const mixed = loaded.filter((file) => file.startsWith(`/${older}/`));
                if (mixed.length) throw new Error(`the newer build's page loaded the older build's ${mixed.join(', ')}`);
                const missing = PROGRAM_FILES.filter((name) => !loaded.includes(`/${newer}/${name}`));
                if (missing.length) throw new Error(`the newer build's page did not load its ${missing.join(', ')}`);
                await page.waitForPage(async (names) => JSON.stringify(await caches.keys()) === JSON.stringify(names),
                                       [cacheOf(newer)], `only the newer build's cache ${cacheOf(newer)} left`,
                                       KEPT_MS);

                await server.stop();
                await reload(page);
                await checkProgramRuns(page, 'offline after the newer build');
                const offline = await page.page.evaluate(() => vzBuild);
                if (offline !== newer) throw new Error(`offline, the page runs build ${offline}, not ${newer}`);
            } finally {
                await server.stop();
                fs.rmSync(scratch, { recursive: true, force: true });
            }
        },
    },
    {
        name: 'the page installs as an app: Chromium finds its manifest valid and the page installable, the ' +
              'manifest names the program, and every icon of the manifest and the page is a PNG of its stated size',
        browsers: ['chromium'],
        why: 'Firefox installs no page as an app, and tells a driver nothing of a manifest',
        async run(session) {
            const page = await openProgram(session, session.url);
            const devtools = await page.page.createCDPSession();
            const manifest = await devtools.send('Page.getAppManifest');
            if (manifest.errors.length)
                throw new Error(`the manifest has errors: ${manifest.errors.map((e) => e.message).join('; ')}`);
            const data = JSON.parse(manifest.data);
            if (data.name !== LAYOUT.caption) throw new Error(`the manifest names "${data.name}", not "${LAYOUT.caption}"`);
            await page.waitForPage(() => navigator.serviceWorker.controller !== null, undefined,
                                   'the service worker in control', KEPT_MS);
            const { installabilityErrors } = await devtools.send('Page.getInstallabilityErrors');
            if (installabilityErrors.length)
                throw new Error(`not installable: ${installabilityErrors.map((e) => e.errorId).join(', ')}`);

            const linked = await page.page.$$eval('link[rel="icon"]', (links) => links.map(
                (link) => ({ src: link.href, sizes: link.getAttribute('sizes'), type: link.type })));
            const icons = [...data.icons.map((icon) => ({ ...icon, src: new URL(icon.src, manifest.url).href })),
                           ...linked];
            for (const icon of icons) {
                const url = new URL(icon.src);
                const answer = await request(url.origin, url.pathname);
                if (answer.status !== 200 || answer.headers['content-type'] !== 'image/png' || icon.type !== 'image/png')
                    throw new Error(`${icon.src}: ${answer.status}, ${answer.headers['content-type']}, stated ${icon.type}`);
                const png = PNG.sync.read(decoded(answer));
                if (`${png.width}x${png.height}` !== icon.sizes)
                    throw new Error(`${icon.src} is ${png.width} × ${png.height}, stated ${icon.sizes}`);
            }
            const sizes = icons.map((icon) => icon.sizes);
            for (const size of ['16x16', '32x32', '192x192', '512x512'])
                if (!sizes.includes(size)) throw new Error(`no icon of ${size}: ${sizes.join(', ')}`);
        },
    },
    {
        name: 'run-web.sh serves the built site on 127.0.0.1: brotli to a client that accepts it, gzip to one ' +
              'that takes only gzip, the file as it is otherwise; .wasm as application/wasm, with Vary and an ETag',
        ...SERVER_ONLY,
        async run() {
            const { script, folder, url } = await startRunWeb();
            try {
                const build = siteBuild(folder);
                const wasm = `/${build}/${PROGRAM_NAME}.wasm`;
                const whole = sha256(fs.readFileSync(path.join(folder, build, `${PROGRAM_NAME}.wasm`)));
                const asked = [
                    ['gzip, deflate, br', 'br'],
                    ['br', 'br'],
                    ['gzip', 'gzip'],
                    ['br;q=0, gzip', 'gzip'],
                    ['gzip;q=1, br;q=0.5', 'gzip'],
                    ['*', 'br'],
                    ['identity', undefined],
                    [undefined, undefined],
                ];
                let etag;
                for (const [accepted, expected] of asked) {
                    const answer = await request(url, wasm, accepted === undefined ? {} : { 'Accept-Encoding': accepted });
                    const seen = `Accept-Encoding ${accepted}: ${answer.status}, ${answer.headers['content-type']}, ` +
                                 `Content-Encoding ${answer.headers['content-encoding']}, Vary ${answer.headers.vary}`;
                    if (answer.status !== 200 || answer.headers['content-type'] !== 'application/wasm' ||
                        answer.headers['content-encoding'] !== expected || answer.headers.vary !== 'Accept-Encoding')
                        throw new Error(`${wasm} with ${seen}; expected Content-Encoding ${expected}`);
                    if (sha256(decoded(answer)) !== whole) throw new Error(`${wasm} with ${seen}: not the built file`);
                    if (expected === 'br') etag = answer.headers.etag;
                }
                const again = await request(url, wasm, { 'Accept-Encoding': 'br', 'If-None-Match': etag });
                if (again.status !== 304) throw new Error(`${wasm} asked again with its ETag ${etag}: ${again.status}`);
                const page = await request(url, '/', { 'Accept-Encoding': 'gzip, deflate, br' });
                if (page.status !== 200 || !page.headers['content-type'].startsWith('text/html') ||
                    !decoded(page).includes(`'${build}'`))
                    throw new Error(`the page: ${page.status}, ${page.headers['content-type']}`);
            } finally {
                stopGroup(script);
            }
        },
    },
    {
        name: 'the server sends nothing from outside its folder: not through "..", written plainly or encoded, nor ' +
              'through a link, nor from a folder whose name begins like the site\'s',
        ...SERVER_ONLY,
        async run() {
            const scratch = scratchFolder();
            const site = path.join(scratch, 'site');
            fs.mkdirSync(site);
            fs.mkdirSync(path.join(scratch, 'site-other'));
            fs.writeFileSync(path.join(site, 'index.html'), 'inside');
            fs.writeFileSync(path.join(scratch, 'secret.txt'), 'outside');
            fs.writeFileSync(path.join(scratch, 'site-other', 'secret.txt'), 'outside');
            fs.symlinkSync(path.join(scratch, 'secret.txt'), path.join(site, 'link.txt'));
            fs.symlinkSync(path.join(scratch, 'site-other'), path.join(site, 'other'));
            const server = new PageServer(site);
            try {
                const url = await server.start();
                for (const inside of ['/', '/index.html', '/index.html?x=1']) {
                    const answer = await request(url, inside);
                    if (answer.status !== 200 || answer.body.toString() !== 'inside')
                        throw new Error(`${inside}: ${answer.status} "${answer.body}", not the site's page`);
                }
                const outside = ['/../secret.txt', '/%2e%2e/secret.txt', '/%2E%2E%2Fsecret.txt', '/..%5Csecret.txt',
                                 '/../site-other/secret.txt', '/%2e%2e/site-other/secret.txt', '/link.txt',
                                 '/other/secret.txt', '/index.html%00', '/%ff', '/nothing.txt', '/other/'];
                for (const asked of outside) {
                    const answer = await request(url, asked);
                    if (answer.status !== 404 || answer.body.includes('outside'))
                        throw new Error(`${asked}: ${answer.status} "${answer.body}", not 404`);
                }
            } finally {
                await server.stop();
                fs.rmSync(scratch, { recursive: true, force: true });
            }
        },
    },
];

module.exports = tests;
