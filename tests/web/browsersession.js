// The browser's test session: serves the web build on 127.0.0.1, connects to the headless browser that the
// session helper started (tests/support/xsession/browser.py hands its endpoint over in VZ_BROWSER_ENDPOINT
// and names the browser in VZ_BROWSER: Chromium through the DevTools protocol, Firefox through WebDriver
// BiDi) and drives the page with real mouse and key events. What the page shows, read from its screenshots,
// is the evidence. Deadlines follow VZ_TEST_TIME_SCALE, as in the X sessions of tests/support/xsession.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { PNG } = require('pngjs');

const TIME_SCALE = (() => {
    const value = Number(process.env.VZ_TEST_TIME_SCALE || '1');
    return Number.isFinite(value) && value >= 1 ? value : 1;
})();
const scaled = (ms) => ms * TIME_SCALE;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A person's pace: how long a key or a button stays down, and the pause between typed characters.
const PRESS_MS = 60;
const TYPING_MS = 80;
// A drag: how many moves the hand makes, and the pause after each.
const DRAG_STEPS = 10;
const DRAG_STEP_MS = 40;
// A browser repeats a held key about 30 times a second.
const REPEAT_MS = 33;
// How far a pixel of the screenshot may stray from the colour the program paints.
const TOLERANCE = 3;
const DEFAULT_WAIT_MS = 10000;
const FIRST_PICTURE_MS = 60000;

// Where the session helper's browser listens, and which browser it is.
const ENDPOINT_VARIABLE = 'VZ_BROWSER_ENDPOINT';
const BROWSER = process.env.VZ_BROWSER || 'chromium';
// How puppeteer speaks to each browser.
const PROTOCOLS = { chromium: 'cdp', firefox: 'webDriverBiDi' };

// The project's own server for the site (scripts/serve-web.py).
const SERVER = path.join(__dirname, '..', '..', 'scripts', 'serve-web.py');
const SERVER_START_MS = 10000;

// Serves one folder with the project's server, on 127.0.0.1: each file's brotli or gzip copy to a browser
// that takes it, as a web server set up for the site does. It can stop and start again at the same address,
// as a site that goes down and comes back.
class PageServer {
    constructor(folder) { this.folder = folder; }

    // Resolves to the site's address; `port` 0 takes a free one.
    async start(port = 0) {
        const server = spawn('/usr/bin/python3', ['-B', SERVER, '--port', String(port), this.folder],
                             { stdio: ['ignore', 'pipe', 'pipe'] });
        this.process = server;
        let said = '';
        // Its log of requests is read all along, so that it never waits on a full pipe.
        server.stderr.on('data', (data) => { said = (said + data).slice(-2000); });
        const address = await new Promise((resolve, reject) => {
            const timer = setTimeout(() => reject(new Error(`${SERVER} did not start: ${said}`)),
                                     scaled(SERVER_START_MS));
            let out = '';
            server.stdout.on('data', (data) => {
                out += data;
                const found = /Open (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
                if (found) { clearTimeout(timer); resolve(found[1]); }
            });
            server.on('exit', (code) => { clearTimeout(timer); reject(new Error(`${SERVER} ended (${code}): ${said}`)); });
        });
        this.url = address;
        return address;
    }

    async stop() {
        const server = this.process;
        if (!server || server.exitCode !== null || server.signalCode !== null) return;
        const ended = new Promise((resolve) => server.once('exit', resolve));
        server.kill();
        await ended;
    }
}

// The designed window, as every test takes it (tests/support/windowdesign/window.json): its caption, size
// and ground, and each control's place and start-up colour, from the rules of the two grids.
const DESIGN = JSON.parse(fs.readFileSync(path.join(__dirname, '..', 'support', 'windowdesign', 'window.json'),
                                          'utf8'));

function designedLayout() {
    const { window, grids } = DESIGN;
    const layout = { caption: window.caption, width: window.client_size[0], height: window.client_size[1],
                     ground: window.ground, cells: {}, squares: {} };
    const size = { width: grids.control_size, height: grids.control_size };
    for (let n = 1; n <= grids.side * grids.side; n++) {
        const column = Math.floor((n - 1) / grids.side);
        const row = (n - 1) % grids.side;
        const level = DESIGN.startup_levels_by_row[row][column];
        layout.cells[n] = { left: grids.cell_lefts[n] ?? grids.cell_left + grids.pitch * column,
                            top: grids.cell_tops[n] ?? grids.top + grids.pitch * row, ...size,
                            colour: [level, level, level] };
        layout.squares[n] = { left: grids.square_left + grids.pitch * column,
                              top: grids.square_row_tops[row] ?? grids.top + grids.pitch * row, ...size,
                              colour: level % 2 ? [0, 0, 0] : [255, 255, 255] };
    }
    return layout;
}

// What every error box says after its message: what OK and Cancel do.
const ERROR_BOX_ENDING = (({ line_break: br, ok_sentence: ok, cancel_sentence: cancel }) =>
    `${br}${br}${ok}${br}${cancel}`)(DESIGN.error_text);

// The error box's whole text for a rejected `text`, as the program titles and writes it.
function errorBoxText(programName, text) {
    const e = DESIGN.error_text;
    return `${programName}: ${e.invalid_integer_before}${text}${e.invalid_integer_after}.${ERROR_BOX_ENDING}`;
}

const LAYOUT = designedLayout();
// The text sits on one line at the top of a cell; the lower part of the box shows only its background.
const cellFillPoint = (n) => [LAYOUT.cells[n].left + 25, LAYOUT.cells[n].top + 40];
const cellCentre = (n) => [LAYOUT.cells[n].left + 25, LAYOUT.cells[n].top + 25];
const squareCentre = (n) => [LAYOUT.squares[n].left + 25, LAYOUT.squares[n].top + 25];
const grey = (level) => [level, level, level];
const BLACK = [0, 0, 0];
const WHITE = [255, 255, 255];
const RED = [255, 0, 0];

// The window is shown as the desktop shows it maximised: its design at the top left, its ground beyond.
const BEYOND_THE_DESIGN = [[1150, 300], [500, 650], [1270, 710]];

// The start-up picture on a page of 1280 × 720: all 100 cells and squares, and the ground beyond them.
function startupPicture() {
    const expected = BEYOND_THE_DESIGN.map((point) => [point, LAYOUT.ground]);
    for (let n = 1; n <= 100; n++)
        expected.push([cellFillPoint(n), LAYOUT.cells[n].colour], [squareCentre(n), LAYOUT.squares[n].colour]);
    return expected;
}

const rgb = (c) => `rgb(${c.join(', ')})`;
const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= TOLERANCE);

// A screenshot of a page at `scale` device pixels per CSS pixel. Points are CSS pixels, as the page and its
// input count them: each is read at the device pixel under its middle.
class Screenshot {
    constructor(buffer, scale = 1) { this.png = PNG.sync.read(buffer); this.scale = scale; }
    get width() { return this.png.width; }
    get height() { return this.png.height; }
    pixel(x, y) {
        const [dx, dy] = [x, y].map((v) => Math.floor((v + 0.5) * this.scale));
        const i = (this.png.width * dy + dx) * 4;
        return [this.png.data[i], this.png.data[i + 1], this.png.data[i + 2]];
    }
    // The points of `expected` ([[x, y], colour] pairs) that show another colour, described.
    mismatches(expected) {
        return expected.filter(([[x, y], colour]) => !near(this.pixel(x, y), colour))
            .map(([[x, y], colour]) => `at (${x}, ${y}) expected ${rgb(colour)}, saw ${rgb(this.pixel(x, y))}`);
    }
}

// One load of the page: its console, its screen and the user's hands.
class PageSession {
    constructor(page, scale = 1) {
        this.page = page;
        this.scale = scale;
        this.console = [];
        page.on('console', (message) => this.console.push(message.text()));
        page.on('pageerror', (error) => this.console.push(`page error: ${error.message}`));
    }

    async open(url) {
        this.navigationStart = Date.now();
        // A busy machine may take long to load the page: its deadline is the first picture's.
        await this.page.goto(url, { waitUntil: 'load', timeout: scaled(FIRST_PICTURE_MS) });
    }

    async screenshot() { return new Screenshot(await this.page.screenshot({ type: 'png' }), this.scale); }

    // Waits until every point of `expected` shows its colour; the error names `what` and every point that
    // still differs.
    async waitForPixels(expected, what, timeout = DEFAULT_WAIT_MS) {
        const deadline = Date.now() + scaled(timeout);
        let missing;
        do {
            missing = (await this.screenshot()).mismatches(expected);
            if (missing.length === 0) return;
            await sleep(50);
        } while (Date.now() < deadline);
        throw new Error(`${what}: ${missing.slice(0, 6).join('; ')}` +
                        (missing.length > 6 ? ` (and ${missing.length - 6} more points)` : ''));
    }

    // Waits until `check(screenshot)` finds nothing amiss: it returns '' then, or else what it saw.
    async waitForScreen(check, what, timeout = DEFAULT_WAIT_MS) {
        const deadline = Date.now() + scaled(timeout);
        let seen;
        do {
            seen = check(await this.screenshot());
            if (!seen) return;
            await sleep(50);
        } while (Date.now() < deadline);
        throw new Error(`${what}: ${seen}`);
    }

    // Holds key `name` down for `ms`, with the browser's key repeat, then lets it go; fails if any point of
    // `expected` shows another colour in a screenshot taken while the key is down. Every screenshot
    // counted is back before the release is sent, so none of them can show what the release did.
    async holdKeyKeeping(name, ms, expected, what) {
        await this.page.keyboard.down(name);
        let holding = true;
        const repeats = (async () => {
            while (holding) {
                await sleep(REPEAT_MS);
                // A press of a key that is down already is sent as a repeat.
                if (holding) await this.page.keyboard.down(name);
            }
        })();
        const end = Date.now() + ms;
        let missing = [];
        let shots = 0;
        try {
            while ((Date.now() < end || shots < 2) && missing.length === 0) {
                missing = (await this.screenshot()).mismatches(expected);
                shots++;
            }
        } finally {
            holding = false;
            await repeats;
            await this.page.keyboard.up(name);
        }
        if (missing.length) throw new Error(`${what}: ${missing.slice(0, 6).join('; ')}`);
    }

    async waitForConsole(pattern, what, timeout = DEFAULT_WAIT_MS) {
        const deadline = Date.now() + scaled(timeout);
        do {
            const line = this.console.find((text) => pattern.test(text));
            if (line !== undefined) return line;
            await sleep(50);
        } while (Date.now() < deadline);
        throw new Error(`${what}: no console line matches ${pattern}; the console said: ` +
                        JSON.stringify(this.console.slice(-5)));
    }

    async waitForPage(predicate, argument, what, timeout = DEFAULT_WAIT_MS) {
        try {
            await this.page.waitForFunction(predicate, { timeout: scaled(timeout), polling: 100 }, argument);
        } catch (error) {
            throw new Error(`${what}: ${error.message.split('\n')[0]}`);
        }
    }

    async click([x, y], button = 'left') {
        await this.page.mouse.move(x, y);
        await this.page.mouse.down({ button });
        await sleep(PRESS_MS);
        await this.page.mouse.up({ button });
    }

    // Presses the left button at `from`, moves the mouse to `to` in DRAG_STEPS steps, and lets go there.
    async drag([x, y], [toX, toY]) {
        await this.page.mouse.move(x, y);
        await this.page.mouse.down();
        await sleep(PRESS_MS);
        for (let i = 1; i <= DRAG_STEPS; i++) {
            await this.page.mouse.move(x + (toX - x) * i / DRAG_STEPS, y + (toY - y) * i / DRAG_STEPS);
            await sleep(DRAG_STEP_MS);
        }
        await this.page.mouse.up();
    }

    async key(name, modifiers = []) {
        for (const modifier of modifiers) await this.page.keyboard.down(modifier);
        await this.page.keyboard.press(name, { delay: PRESS_MS });
        for (const modifier of [...modifiers].reverse()) await this.page.keyboard.up(modifier);
        await sleep(TYPING_MS);
    }

    async typeText(text) { await this.page.keyboard.type(text, { delay: TYPING_MS }); }

    // Runs `inWindows(root, argument)` in the page on the shadow root that holds Qt's windows: each a
    // div.qt-window with its own canvas, inside the element Qt puts into the page's screen (#screen).
    async inQtWindows(inWindows, argument) {
        return this.page.evaluate((source, value) => {
            const host = document.querySelector('#screen > #qt-shadow-container');
            if (!host || !host.shadowRoot) throw new Error('no shadow root of Qt\'s windows in #screen');
            // eslint-disable-next-line no-new-func
            return new Function('root', 'argument', `return (${source})(root, argument);`)(host.shadowRoot, value);
        }, inWindows.toString(), argument);
    }

}

class BrowserSession {
    static async start(folder) {
        const session = new BrowserSession();
        session.folder = folder;
        session.name = BROWSER;
        // The browser contexts the tests opened, closed after each test.
        session.contexts = [];
        session.server = new PageServer(folder);
        session.url = await session.server.start();
        const endpoint = process.env[ENDPOINT_VARIABLE];
        if (!endpoint)
            throw new Error(`no browser: run this through the session helper, which sets ${ENDPOINT_VARIABLE} ` +
                            '(python3 -m xsession.browser node ...)');
        if (!PROTOCOLS[BROWSER]) throw new Error(`no browser ${BROWSER}: one of ${Object.keys(PROTOCOLS)}`);
        session.browser = await puppeteer.connect({ browserWSEndpoint: endpoint, defaultViewport: null,
                                                    protocol: PROTOCOLS[BROWSER], protocolTimeout: scaled(120000) });
        // The browser's own first tab stays open: Firefox closes its window with its last tab, and then opens
        // none for a browser context of the tests' own.
        session.ownTabs = new Set(await session.browser.pages());
        return session;
    }

    // A fresh tab of `width` × `height` CSS pixels on `page` of the site (or of the site at `site`), with
    // `scale` device pixels to a CSS pixel (the screen's device pixel ratio; one to one by default). With
    // `downloads`, the tab is in a browser context of its own that saves downloads into that folder unasked,
    // as a browser set to do so puts them into its downloads folder.
    async openPage(width, height, page = '', site = this.url, scale = 1, { downloads = null } = {}) {
        let context = this.browser.defaultBrowserContext();
        if (downloads) {
            context = await this.browser.createBrowserContext({ downloadBehavior: { policy: 'allow',
                                                                                    downloadPath: downloads } });
            this.contexts.push(context);
        }
        const tab = await context.newPage();
        await tab.setViewport({ width, height, deviceScaleFactor: scale });
        const origin = new URL(site).origin;
        // The clipboard as a browser lets a page the user acts in use it. Chromium asks for permissions (Qt
        // writes through navigator.clipboard.write, which asks for the sanitized write), which headless no
        // prompt can grant; Firefox lets a page write while the user acts in it, and has no such permissions.
        if (BROWSER === 'chromium')
            await context.overridePermissions(origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
        const session = new PageSession(tab, scale);
        await session.open(site + page);
        return session;
    }

    // Closes every tab and every browser context the last test opened.
    async closeTabs() {
        for (const tab of await this.browser.pages())
            if (!this.ownTabs.has(tab)) await tab.close().catch(() => {});
        for (const context of this.contexts.splice(0)) await context.close().catch(() => {});
    }

    async stop() {
        // The session helper ends the browser.
        if (this.browser) await this.browser.disconnect();
        await this.server.stop();
    }
}

// Runs `tests` ({ name, run(session) }, and `browsers` with `why` for a test that only some browsers can run)
// one after another and prints one PASS, FAIL or SKIP line each, with the browser's name and the reason of a
// failure or a skip, then "<browser>: N passed, N failed, N skipped"; exits 1 if any failed.
async function runTests(folder, tests) {
    const only = process.env.VZ_WEB_TEST ? new RegExp(process.env.VZ_WEB_TEST) : null;
    const session = await BrowserSession.start(folder);
    let passed = 0;
    let failed = 0;
    let skipped = 0;
    try {
        for (const test of tests) {
            if (only && !only.test(test.name)) continue;
            if (test.browsers && !test.browsers.includes(BROWSER)) {
                skipped++;
                console.log(`SKIP [${BROWSER}] ${test.name}: ${test.why}`);
                continue;
            }
            const started = Date.now();
            try {
                await test.run(session);
                passed++;
                console.log(`PASS [${BROWSER}] ${test.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
            } catch (error) {
                failed++;
                console.log(`FAIL [${BROWSER}] ${test.name}: ${error.message}`);
            } finally {
                await session.closeTabs();
            }
        }
    } finally {
        await session.stop();
    }
    console.log(`${BROWSER}: ${passed} passed, ${failed} failed, ${skipped} skipped`);
    process.exitCode = failed ? 1 : 0;
}

module.exports = { BROWSER, BLACK, ERROR_BOX_ENDING, FIRST_PICTURE_MS, LAYOUT, RED, WHITE, BrowserSession, PageServer, Screenshot,
                   cellCentre, cellFillPoint, errorBoxText, grey, near, rgb, runTests, scaled, sleep, squareCentre,
                   startupPicture };
