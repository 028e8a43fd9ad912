// The hiding lab on the web page, in headless Chromium with real mouse and key events: a picture opened
// through the browser's file chooser with Ctrl+O; a page address that holds a picture after its "#" starts the
// page with it, and one that holds none starts it as designed; "Copy a link to this picture", from a cell's
// menu or the ground's, puts the cells' picture into the address and the address on the clipboard; "Save the
// picture…" hands the browser a download in the format its name asks for. Run by test_page.js.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { BLACK, FIRST_PICTURE_MS, LAYOUT, WHITE, cellCentre, cellFillPoint, grey, near, scaled, sleep, squareCentre,
        startupPicture } = require('./browsersession');

const VIEWPORT = [1280, 720];
// A point of the ground below the grids that the menu of cell 57 covers, as it opens below and right of
// the click; and the middle of the page, which a box centred on it covers.
const CELL_MENU_PROBE = [400, 600];
// A point of the ground below the cells, and a point right of it and below that its menu covers.
const GROUND_BELOW_CELLS = [100, 530];
const GROUND_MENU_PROBE = [150, 560];
const BOX_PROBE = [513, VIEWPORT[1] / 2];
const SIDE = 10;
const CHOOSER_MS = 10000;
const DOWNLOAD_MS = 10000;

const cellAt = (row, column) => column * SIDE + row + 1;

// {cell number: level} of a picture given as levelAt(row, column).
function levelsOf(levelAt) {
    const levels = {};
    for (let row = 0; row < SIDE; row++)
        for (let column = 0; column < SIDE; column++) levels[cellAt(row, column)] = levelAt(row, column);
    return levels;
}

// The known picture: every level different, odd and even like a chessboard.
const PICTURE = levelsOf((row, column) => 23 * row + 5 * column + 3);

function pgmOf(levels) {
    const pixels = [];
    for (let row = 0; row < SIDE; row++)
        for (let column = 0; column < SIDE; column++) pixels.push(levels[cellAt(row, column)]);
    return Buffer.concat([Buffer.from(`P5\n${SIDE} ${SIDE}\n255\n`), Buffer.from(pixels)]);
}

// The levels of a binary PGM of 10 x 10 pixels.
function levelsOfPgm(bytes) {
    const header = /^P5\s+10\s+10\s+255\s/.exec(bytes.toString('latin1'));
    if (!header || bytes.length !== header[0].length + SIDE * SIDE) throw new Error('the download is no 10 x 10 PGM');
    return levelsOf((row, column) => bytes[header[0].length + row * SIDE + column]);
}

// The page address's fragment for a picture: its 100 levels in cell order, as base64url without padding.
function fragmentOf(levels) {
    return Buffer.from(Array.from({ length: SIDE * SIDE }, (_, i) => levels[i + 1])).toString('base64url');
}

// What the screen shows of a picture: each cell's grey, each square's lowest bit.
function shownPicture(levels) {
    const expected = [];
    for (let n = 1; n <= SIDE * SIDE; n++)
        expected.push([cellFillPoint(n), grey(levels[n])], [squareCentre(n), levels[n] % 2 ? BLACK : WHITE]);
    return expected;
}

// Waits until something covers the ground at `point`: a menu or a box has opened.
async function waitForCover(page, point, what) {
    await page.waitForScreen((shot) => (near(shot.pixel(...point), LAYOUT.ground) ? `${what} is not open` : ''), what);
}

// The two menus that hold the lab's actions: a cell's own (with Qt's edit actions above them) and the
// ground's. Each with where the right click lands and a point of the ground the menu then covers, as it
// opens below and right of the click.
const MENUS = [
    ['cell 57\'s menu', cellCentre(57), CELL_MENU_PROBE],
    ['the ground\'s menu', GROUND_BELOW_CELLS, GROUND_MENU_PROBE],
];

// Each download's name and what its bytes must be: the levels of the picture, or the format's signature.
const startsWith = (signature) => (bytes) => (bytes.subarray(0, signature.length).equals(Buffer.from(signature))
    ? '' : `starts with ${bytes.subarray(0, 8).toString('hex')}, not ${Buffer.from(signature).toString('hex')}`);
const SAVED_FORMATS = [
    ['lesson.pgm', (bytes) => {
        const saved = levelsOfPgm(bytes);
        const wrong = Object.keys(PICTURE).filter((n) => saved[n] !== PICTURE[n]);
        return wrong.length ? `differs in cells ${wrong.join(', ')}` : '';
    }],
    ['lesson.png', startsWith([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A])],
    ['lesson.bmp', startsWith([0x42, 0x4D])],
    ['lesson.jpg', startsWith([0xFF, 0xD8, 0xFF])],
];

function scratchFolder() { return fs.mkdtempSync(path.join(os.tmpdir(), 'vz-lab-')); }

// Opens the page, with `picture` in its address when one is given, and waits for its first picture: that
// picture, or the start-up picture.
async function openProgram(session, picture = null) {
    const page = await session.openPage(...VIEWPORT, picture ? `#${fragmentOf(picture)}` : '');
    await page.waitForPixels(picture ? shownPicture(picture) : startupPicture(),
                             picture ? 'the picture of the address' : 'the start-up picture', FIRST_PICTURE_MS);
    return page;
}

// Saves the cells through Ctrl+S as the download `name`, typed into the box that asks for it once
// `whileAsked` has acted; returns the downloaded file's bytes.
async function saveThroughBox(page, name, whileAsked = async () => {}) {
    const folder = scratchFolder();
    const cdp = await page.page.target().createCDPSession();
    await cdp.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
    await page.key('s', ['Control']);
    await waitForCover(page, BOX_PROBE, 'the box asking for the download\'s name');
    await whileAsked();
    await page.key('a', ['Control']);
    await page.typeText(name);
    await page.key('Enter');
    const file = path.join(folder, name);
    const deadline = Date.now() + scaled(DOWNLOAD_MS);
    while (!fs.existsSync(file) && Date.now() < deadline) await sleep(100);
    if (!fs.existsSync(file)) throw new Error(`no download: ${folder} holds ${fs.readdirSync(folder)}`);
    return fs.readFileSync(file);
}

const tests = [
    {
        name: 'the hiding lab: Ctrl+O opens a picture through the browser\'s file chooser, shown in all 100 cells ' +
              'and squares',
        async run(session) {
            const page = await openProgram(session);
            const file = path.join(scratchFolder(), 'picture.pgm');
            fs.writeFileSync(file, pgmOf(PICTURE));
            const [chooser] = await Promise.all([page.page.waitForFileChooser({ timeout: scaled(CHOOSER_MS) }),
                                                 page.key('o', ['Control'])]);
            await chooser.accept([file]);
            await page.waitForPixels(shownPicture(PICTURE), 'the 100 cells and squares of picture.pgm');
        },
    },
    {
        name: 'the hiding lab: a page address with a picture after its "#" starts with it; one that holds none ' +
              'starts as designed and says so on the console',
        async run(session) {
            const page = await openProgram(session, PICTURE);
            // The cells hold it as if typed: Enter commits the focused cell's new level as usual.
            await page.typeText('9');
            await page.key('Enter');
            await page.waitForPixels([[cellFillPoint(1), grey(9)], [squareCentre(1), BLACK]], 'Edit1 after 9 and Enter');

            const plain = await session.openPage(...VIEWPORT, '#not-a-picture');
            await plain.waitForPixels(startupPicture(), 'the start-up picture beside a fragment that holds none',
                                      FIRST_PICTURE_MS);
            await plain.waitForConsole(/holds no picture/, 'the console line about the fragment');
        },
    },
    ...MENUS.map(([where, menuAt, probe]) => ({
        name: `the hiding lab: "Copy a link to this picture" from ${where} puts the picture into the page ` +
              'address and the address on the clipboard; the address opens it again',
        async run(session) {
            const page = await openProgram(session, PICTURE);
            await page.click(cellCentre(57));
            await page.typeText('200');
            await page.key('Enter');
            const changed = { ...PICTURE, 57: 200 };
            await page.waitForPixels(shownPicture(changed), 'Edit57 after 200 and Enter');
            // The menu's last item is the lab's last action, reached from below as the keyboard reaches it.
            await page.click(menuAt, 'right');
            await waitForCover(page, probe, `the menu of ${where}`);
            await page.key('ArrowUp');
            await page.key('Enter');
            const expected = `#${fragmentOf(changed)}`;
            await page.waitForPage((hash) => location.hash === hash, expected, 'the picture in the page address');
            const address = await page.page.evaluate(() => location.href);
            // The browser's clipboard is written after the address, and read asynchronously.
            await page.waitForPage(async (wanted) => (await navigator.clipboard.readText()) === wanted, address,
                                   'the address on the clipboard');

            const again = await session.openPage(...VIEWPORT, '', address);
            await again.waitForPixels(shownPicture(changed), 'the picture of the copied address', FIRST_PICTURE_MS);
        },
    })),
    {
        name: 'the hiding lab: "Save the picture…" (Ctrl+S) hands the browser a download in the format its name ' +
              'asks for: PGM with every level, PNG, BMP and JPEG',
        async run(session) {
            const page = await openProgram(session, PICTURE);
            for (const [name, check] of SAVED_FORMATS) {
                const seen = check(await saveThroughBox(page, name));
                if (seen) throw new Error(`${name}: ${seen}`);
            }
        },
    },
    {
        name: 'the hiding lab: while its box is open a click into the window under it reaches nothing, and the box ' +
              'still takes its answer',
        async run(session) {
            const page = await openProgram(session);
            await saveThroughBox(page, 'after.pgm', async () => {
                // A click into another cell and a press on a square: either would commit if it reached the
                // window.
                await page.click(cellCentre(23));
                await page.typeText('77');
                await page.click(squareCentre(23));
            });
            await page.waitForPixels(startupPicture(), 'the start-up picture, untouched under the box');
        },
    },
];

module.exports = tests;
