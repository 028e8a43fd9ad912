// The hiding lab on the web page, in a headless browser with real mouse and key events: PGM, GIF and JPEG
// pictures opened through the browser's file chooser with Ctrl+O; a page address that holds a picture after
// its "#" starts the page with it, and one that holds none starts it as designed; "Copy a link to this
// picture", from a cell's menu (a right click, the keyboard's Menu key or Shift+F10) or the ground's, puts the
// cells' picture into the address and the address on the clipboard; "Save the picture…" hands the browser a
// download in the format its name asks for, a JPEG is told of in a box and opens again close to the picture;
// Shift+F10, a mnemonic and the shortcuts reach the message dialog, reading, undo and redo, and the ground's
// menu undoes what opening a picture overwrote, each cell's text as it was; a PNG dropped on the value grid
// opens and one dropped on the bit grid is hidden, a file too large is refused before it is read, and the
// ground takes no drop. Run by test_page.js.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { BLACK, FIRST_PICTURE_MS, LAYOUT, WHITE, cellCentre, cellFillPoint, grey, near, scaled, sleep, squareCentre,
        startupPicture } = require('./browsersession');
const { JPEG_BLOCK, gifOf, jpegOf, pgmOf } = require('./picturewriters');
const { PNG } = require('pngjs');

const VIEWPORT = [1280, 720];
// A point of the ground below the cells; and the middle of the page, which a box centred on it covers.
const GROUND_BELOW_CELLS = [100, 530];
const BOX_PROBE = [513, VIEWPORT[1] / 2];
// Where a menu opened at a point shows, whichever way it opens (below or above it, right or left, as the
// page leaves room): one of these points, offset from the click, takes the menu's face.
const MENU_PROBES = [[40, 40], [40, -40], [-40, 40], [-40, -40]];
const SIDE = 10;
const CHOOSER_MS = 10000;
const DOWNLOAD_MS = 10000;
// A person's drag rests over its target before the drop, while the browser tells the page every 50 ms or so
// that it is still over it.
const DRAG_REST_MS = 500;
const DRAGOVER_PERIOD_MS = 50;

const cellAt = (row, column) => column * SIDE + row + 1;

// {cell number: level} of a picture given as levelAt(row, column).
function levelsOf(levelAt) {
    const levels = {};
    for (let row = 0; row < SIDE; row++)
        for (let column = 0; column < SIDE; column++) levels[cellAt(row, column)] = levelAt(row, column);
    return levels;
}

// The known picture: every level different, odd and even like a chessboard.
const levelAt = (row, column) => 23 * row + 5 * column + 3;
const PICTURE = levelsOf(levelAt);
// Pictures that JPEG and GIF store exactly, each unlike the one opened before it: a level for each 8 × 8
// block of pixels, odd and even; and the known picture in negative.
const BLOCK_LEVELS = [[201, 64], [37, 150]];
const blockLevelAt = (row, column) => BLOCK_LEVELS[Math.floor(row / JPEG_BLOCK)][Math.floor(column / JPEG_BLOCK)];
const negativeAt = (row, column) => 255 - levelAt(row, column);
const OPENED_FILES = [
    ['picture.jpg', jpegOf(SIDE, SIDE, (blockRow, blockColumn) => BLOCK_LEVELS[blockRow][blockColumn]),
     levelsOf(blockLevelAt)],
    ['picture.gif', gifOf(SIDE, SIDE, negativeAt), levelsOf(negativeAt)],
    ['picture.pgm', pgmOf(SIDE, SIDE, levelAt), PICTURE],
];
// How far a level may move when the picture is saved as JPEG and opened again: JPEG keeps a smooth picture
// close, not exact.
const JPEG_LEVEL_TOLERANCE = 8;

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

// Opens a menu as `open` does (a right click at `at` when none is given), and waits until it shows around
// `at`.
async function openMenuAt(page, at, what, open = () => page.click(at, 'right')) {
    const before = await page.screenshot();
    const probes = MENU_PROBES.map(([dx, dy]) => [at[0] + dx, at[1] + dy]);
    await open(page);
    await page.waitForScreen((shot) => (probes.some((point) => !near(shot.pixel(...point), before.pixel(...point)))
        ? '' : `${what} is not open`), what);
}

// Waits for the lab's box `what` to cover the middle of the page, and closes it with Enter: the ground
// shows there again.
async function answerBox(page, what) {
    await waitForCover(page, BOX_PROBE, what);
    await page.key('Enter');
    await page.waitForScreen((shot) => (near(shot.pixel(...BOX_PROBE), LAYOUT.ground) ? '' : `${what} is still open`),
                             `${what} to close`);
}

// {cell number: level} of the start-up picture.
const STARTUP = Object.fromEntries(Object.entries(LAYOUT.cells).map(([n, cell]) => [n, cell.colour[0]]));

// `levels` with `message` and its zero byte in the lowest bits of cells 1, 2, 3 ...
function withMessage(levels, message) {
    const bits = [...Buffer.concat([Buffer.from(message, 'ascii'), Buffer.from([0])])]
        .flatMap((byte) => [7, 6, 5, 4, 3, 2, 1, 0].map((shift) => (byte >> shift) & 1));
    const hidden = { ...levels };
    bits.slice(0, SIDE * SIDE).forEach((bit, i) => { hidden[i + 1] = (levels[i + 1] & ~1) | bit; });
    return hidden;
}

// The pixels of cell n as a screenshot shows them: its grey and the text drawn on it.
function cellPixels(shot, n) {
    const { left, top, width, height } = LAYOUT.cells[n];
    const pixels = [];
    for (let y = top; y < top + height; y++)
        for (let x = left; x < left + width; x++) pixels.push(shot.pixel(x, y));
    return pixels;
}

// The menus that hold the lab's actions: a cell's own (with Qt's edit actions above them), opened by a right
// click or, in the cell that has the keyboard, by the keys a browser opens menus with (the Menu key, and
// Shift+F10); and the ground's, which a right click opens (the ground never has the keyboard). Each with how
// the user opens it and the point it opens at: the click, or about the cell's text.
const MENUS = [
    { where: 'cell 57\'s menu, by a right click', open: (page) => page.click(cellCentre(57), 'right'),
      at: cellCentre(57) },
    { where: 'cell 57\'s menu, by the Menu key', open: (page) => page.key('ContextMenu'), at: cellCentre(57),
      browsers: ['chromium'], why: 'WebDriver has no code for the Menu key' },
    { where: 'cell 57\'s menu, by Shift+F10', open: (page) => page.key('F10', ['Shift']), at: cellCentre(57) },
    { where: 'the ground\'s menu, by a right click', open: (page) => page.click(GROUND_BELOW_CELLS, 'right'),
      at: GROUND_BELOW_CELLS },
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
// picture, or the start-up picture. Its downloads go into the folder `downloads`, when one is given.
async function openProgram(session, picture = null, downloads = null) {
    const page = await session.openPage(...VIEWPORT, picture ? `#${fragmentOf(picture)}` : '', undefined, 1,
                                        { downloads });
    await page.waitForPixels(picture ? shownPicture(picture) : startupPicture(),
                             picture ? 'the picture of the address' : 'the start-up picture', FIRST_PICTURE_MS);
    return page;
}

// Opens the file `file` through Ctrl+O and the browser's file chooser.
async function openThroughChooser(page, file) {
    const [chooser] = await Promise.all([page.page.waitForFileChooser({ timeout: scaled(CHOOSER_MS) }),
                                         page.key('o', ['Control'])]);
    await chooser.accept([file]);
}

// Whether the download `file` is complete: a browser may write it under another name first (Firefox: a
// ".part" file beside an empty one of the final name).
function downloaded(file) {
    return fs.existsSync(file) && fs.statSync(file).size > 0 && !fs.existsSync(`${file}.part`);
}

// Saves the cells through Ctrl+S as the download `name` into `folder` (the page's download folder), typed
// into the box that asks for it once `whileAsked` has acted; returns the downloaded file's bytes.
async function saveThroughBox(page, folder, name, whileAsked = async () => {}) {
    await page.key('s', ['Control']);
    await waitForCover(page, BOX_PROBE, 'the box asking for the download\'s name');
    await whileAsked();
    await page.key('a', ['Control']);
    await page.typeText(name);
    await page.key('Enter');
    const file = path.join(folder, name);
    const deadline = Date.now() + scaled(DOWNLOAD_MS);
    while (!downloaded(file) && Date.now() < deadline) await sleep(100);
    if (!downloaded(file)) throw new Error(`no download ${name}: ${folder} holds ${fs.readdirSync(folder)}`);
    return fs.readFileSync(file);
}

// Opens `levels` as a PGM with Ctrl+O through the browser's file chooser; returns once the page shows it.
async function openPictureThroughChooser(page, levels) {
    const file = path.join(scratchFolder(), 'picture.pgm');
    fs.writeFileSync(file, pgmOf(SIDE, SIDE, (row, column) => levels[cellAt(row, column)]));
    await openThroughChooser(page, file);
    await page.waitForPixels(shownPicture(levels), 'the 100 cells and squares of picture.pgm');
}

// A PNG of SIDE x SIDE grey pixels, levelAt(row, column) each.
function pngOf(levelAt) {
    const png = new PNG({ width: SIDE, height: SIDE });
    for (let row = 0; row < SIDE; row++)
        for (let column = 0; column < SIDE; column++) {
            const i = (row * SIDE + column) * 4;
            png.data.fill(levelAt(row, column), i, i + 3);
            png.data[i + 3] = 255;
        }
    return PNG.sync.write(png);
}

// The most bytes the program opens; a file one byte larger is refused before anything of it is read.
const MOST_BYTES = 64 * 1024 * 1024;

// Counts, in the page, every way a script reads a file's contents, from here on: the program's, and Qt's.
async function countFileReads(page) {
    await page.page.evaluate(() => {
        window.vzFileReads = 0;
        const count = (prototype, name) => {
            const original = prototype[name];
            prototype[name] = function counted(...args) { window.vzFileReads++; return original.apply(this, args); };
        };
        for (const name of ['arrayBuffer', 'text', 'stream', 'slice']) count(Blob.prototype, name);
        for (const name of ['readAsArrayBuffer', 'readAsBinaryString', 'readAsDataURL', 'readAsText'])
            count(FileReader.prototype, name);
    });
}

// Drags the file `name` (`bytes`, with zero bytes after them up to `size`) from outside the browser over the
// page to `point`, as the browser tells a page of it: it enters, moves over, rests there a while as a person's
// hand does before letting go (the browser telling the page again and again that it is over it), and, where
// the page shows that it takes it, is dropped. Returns the drop effect the page showed.
async function dropFile(page, [x, y], name, bytes, size = bytes.length) {
    await page.page.evaluate((at, fileName, contents, fileSize) => {
        const parts = [new Uint8Array(contents)];
        if (fileSize > contents.length) parts.push(new Uint8Array(fileSize - contents.length));
        const transfer = new DataTransfer();
        transfer.items.add(new File(parts, fileName, { type: 'image/png' }));
        // A browser keeps no drop effect that a page sets on a drag made by a script; here the page's answer
        // is kept as the browser's own drag keeps it, which decides whether the drop comes.
        Object.defineProperty(transfer, 'dropEffect', { value: 'none', writable: true });
        const host = document.querySelector('#screen > #qt-shadow-container');
        const target = host.shadowRoot.elementFromPoint(...at) || host;
        const fire = (type) => target.dispatchEvent(new DragEvent(type, {
            bubbles: true, cancelable: true, composed: true, clientX: at[0], clientY: at[1], dataTransfer: transfer }));
        window.vzDrag = { transfer, fire };
        fire('dragenter');
        fire('dragover');
    }, [x, y], name, [...bytes], size);
    for (const rested = Date.now(); Date.now() - rested < DRAG_REST_MS;) {
        await sleep(DRAGOVER_PERIOD_MS);
        await page.page.evaluate(() => window.vzDrag.fire('dragover'));
    }
    return page.page.evaluate(() => {
        const { transfer, fire } = window.vzDrag;
        delete window.vzDrag;
        const effect = transfer.dropEffect;
        if (effect !== 'none') fire('drop');
        return effect;
    });
}

// Hiding moves a level by one at most; a screenshot's grey may stray by a few more.
const HIDING_STEP = 1;
const GREY_TOLERANCE = 3;
// A picture of dark and light halves, left and right: hidden, it shows as black and white squares.
const darkLeftAt = (row, column) => (column < SIDE / 2 ? 30 : 220);

const tests = [
    {
        name: 'the hiding lab: a PNG dropped on the value grid opens; one dropped on the bit grid is hidden; a file ' +
              'over 64 MiB is refused in a box before it is read; the ground takes no drop',
        async run(session) {
            const page = await openProgram(session);
            await countFileReads(page);
            const effectOnGround = await dropFile(page, GROUND_BELOW_CELLS, 'picture.png', pngOf(levelAt));
            if (effectOnGround !== 'none') throw new Error(`the ground showed the drop effect "${effectOnGround}"`);

            const large = await dropFile(page, cellCentre(45), 'large.png', pngOf(levelAt), MOST_BYTES + 1);
            if (large !== 'copy') throw new Error(`the value grid showed the drop effect "${large}"`);
            await answerBox(page, 'the box refusing large.png');
            const reads = await page.page.evaluate(() => window.vzFileReads);
            if (reads !== 0) throw new Error(`large.png was read (${reads} times) before it was refused`);
            await page.waitForPixels(startupPicture(), 'the start-up picture after large.png was refused');

            const opened = await dropFile(page, cellCentre(45), 'picture.png', pngOf(levelAt));
            if (opened !== 'copy') throw new Error(`the value grid showed the drop effect "${opened}"`);
            await page.waitForPixels(shownPicture(PICTURE), 'the 100 cells and squares of picture.png');

            const hidden = await dropFile(page, squareCentre(45), 'halves.png', pngOf(darkLeftAt));
            if (hidden !== 'copy') throw new Error(`the bit grid showed the drop effect "${hidden}"`);
            await page.waitForScreen((shot) => {
                for (let row = 0; row < SIDE; row++)
                    for (let column = 0; column < SIDE; column++) {
                        const n = cellAt(row, column);
                        const square = shot.pixel(...squareCentre(n));
                        if (!near(square, darkLeftAt(row, column) < 128 ? BLACK : WHITE))
                            return `Shape${n} shows rgb(${square.join(', ')})`;
                        const [level] = shot.pixel(...cellFillPoint(n));
                        if (Math.abs(level - PICTURE[n]) > HIDING_STEP + GREY_TOLERANCE)
                            return `Edit${n} shows level ${level}, more than ${HIDING_STEP} from ${PICTURE[n]}`;
                    }
                return '';
            }, 'halves.png hidden in the lowest bits');
            const read = await page.page.evaluate(() => window.vzFileReads);
            if (read < 2) throw new Error(`the two pictures dropped were read ${read} times`);
        },
    },
    {
        name: 'the hiding lab: Ctrl+O opens a JPEG, a GIF and a PGM picture through the browser\'s file chooser, ' +
              'each shown in all 100 cells and squares',
        async run(session) {
            const page = await openProgram(session);
            const folder = scratchFolder();
            for (const [name, bytes, levels] of OPENED_FILES) {
                const file = path.join(folder, name);
                fs.writeFileSync(file, bytes);
                await openThroughChooser(page, file);
                await page.waitForPixels(shownPicture(levels), `the 100 cells and squares of ${name}`);
            }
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
    ...MENUS.map(({ where, open: openMenu, at, browsers, why }) => ({
        name: `the hiding lab: "Copy a link to this picture" from ${where} puts the picture into the page ` +
              'address and the address on the clipboard; the address opens it again',
        browsers,
        why,
        async run(session) {
            const page = await openProgram(session, PICTURE);
            await page.click(cellCentre(57));
            await page.typeText('200');
            await page.key('Enter');
            const changed = { ...PICTURE, 57: 200 };
            await page.waitForPixels(shownPicture(changed), 'Edit57 after 200 and Enter');
            // Its mnemonic, L, chooses it.
            await openMenuAt(page, at, where, openMenu);
            await page.key('l');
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
              'asks for: PGM with every level, PNG, BMP and JPEG; the JPEG opens again close to the picture, ' +
              'each square showing its cell\'s lowest bit',
        async run(session) {
            const folder = scratchFolder();
            const page = await openProgram(session, PICTURE, folder);
            for (const [name, check] of SAVED_FORMATS) {
                const seen = check(await saveThroughBox(page, folder, name));
                if (seen) throw new Error(`${name}: ${seen}`);
            }
            // The JPEG, read back, is told of in a box.
            await answerBox(page, 'the box that tells what the JPEG kept');
            // A level far from the picture's in Edit1 first, so that the picture shows only once the JPEG is
            // open.
            const [far] = [255, 0].filter((level) => Math.abs(level - PICTURE[1]) > JPEG_LEVEL_TOLERANCE);
            await page.key('a', ['Control']);
            await page.typeText(String(far));
            await page.key('Enter');
            await page.waitForPixels([[cellFillPoint(1), grey(far)]], `Edit1 after ${far} and Enter`);
            await openThroughChooser(page, path.join(folder, 'lesson.jpg'));
            await page.waitForScreen((shot) => {
                for (let n = 1; n <= SIDE * SIDE; n++) {
                    const [level, ...others] = shot.pixel(...cellFillPoint(n));
                    if (!others.every((value) => value === level) || Math.abs(level - PICTURE[n]) > JPEG_LEVEL_TOLERANCE)
                        return `Edit${n} shows rgb(${[level, ...others].join(', ')}), not a grey within ` +
                               `${JPEG_LEVEL_TOLERANCE} of ${PICTURE[n]}`;
                    const square = shot.pixel(...squareCentre(n));
                    if (!near(square, level % 2 ? BLACK : WHITE))
                        return `Shape${n} shows rgb(${square.join(', ')}) beside level ${level}`;
                }
                return '';
            }, 'the 100 cells and squares of lesson.jpg opened again');
        },
    },
    {
        name: 'the hiding lab by keyboard: Shift+F10 opens a cell\'s menu, whose M asks for the message; the field ' +
              'stops at twelve characters; Ctrl+Alt+R reads, Ctrl+Alt+Z undoes and Ctrl+Alt+Shift+Z redoes',
        async run(session) {
            const page = await openProgram(session);
            // Cell 1 has the focus: Shift+F10 opens its menu, and M there (typed into no cell) the dialog.
            await page.key('F10', ['Shift']);
            await page.key('m');
            await waitForCover(page, BOX_PROBE, 'the message dialog');
            // A thirteenth character does not go in: what is hidden is the first twelve.
            await page.typeText('HELLO, WORLD!');
            await page.key('Enter');
            const hidden = withMessage(STARTUP, 'HELLO, WORLD');
            await page.waitForPixels(shownPicture(hidden), 'the picture with HELLO, WORLD hidden');

            await page.key('r', ['Control', 'Alt']);
            await answerBox(page, 'the box that reads the message');

            await page.key('z', ['Control', 'Alt']);
            await page.waitForPixels(startupPicture(), 'the start-up picture, after Ctrl+Alt+Z');
            await page.key('Z', ['Control', 'Alt', 'Shift']);
            await page.waitForPixels(shownPicture(hidden), 'the hidden message again, after Ctrl+Alt+Shift+Z');
        },
    },
    {
        name: 'the hiding lab: "Undo" in the ground\'s menu takes back what opening a picture overwrote, each cell ' +
              'with its text as typed; saving as JPEG tells in a box what the file kept',
        async run(session) {
            const folder = scratchFolder();
            const page = await openProgram(session, null, folder);
            await page.click(cellCentre(60));
            await page.typeText('$FF');
            await page.key('Enter');
            const edited = { ...STARTUP, 60: 255 };
            await page.waitForPixels(shownPicture(edited), 'Edit60 after $FF and Enter');
            const typed = cellPixels(await page.screenshot(), 60);
            await openPictureThroughChooser(page, PICTURE);

            await openMenuAt(page, GROUND_BELOW_CELLS, 'the ground\'s menu');
            await page.key('n');
            await page.waitForPixels(shownPicture(edited), 'the cells as they were, after Undo');
            // Cell 60 shows $FF again, as it was typed, not 255.
            await page.waitForScreen((shot) => (cellPixels(shot, 60).every((pixel, i) => near(pixel, typed[i]))
                ? '' : 'Edit60 does not show $FF as typed'), 'Edit60 as typed');

            await saveThroughBox(page, folder, 'lesson.jpg');
            await answerBox(page, 'the box that tells what the JPEG kept');
        },
    },
    {
        name: 'the hiding lab: while its box is open a click into the window under it reaches nothing, and the box ' +
              'still takes its answer',
        async run(session) {
            const folder = scratchFolder();
            const page = await openProgram(session, null, folder);
            await saveThroughBox(page, folder, 'after.pgm', async () => {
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
