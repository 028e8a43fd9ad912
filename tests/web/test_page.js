// The program as a web page, in a headless browser (Chromium or Firefox) with real mouse and key events: the start-up picture,
// every occasion on which a cell commits, a held Enter, a red cell, the error box and its answers, input
// under the open box, a start-up failure, a page smaller than the window, the cells as text fields for screen
// readers and the cells and squares named and described in the browser's accessibility tree, and screens of device pixel ratio 2 and 1.5; then the hiding lab's (test_lab.js) and the site's own
// tests (test_site.js).
//   node test_page.js <folder of the built page> <folder of the start-up failure's page>
//                                                      (VZ_WEB_TEST=<regex> runs the matching tests only)
'use strict';

const { BLACK, ERROR_BOX_ENDING, FIRST_PICTURE_MS, LAYOUT, PageServer, RED, WHITE, cellCentre, cellFillPoint,
        errorBoxText, grey, near, runTests, scaled, sleep, squareCentre, startupPicture } = require('./browsersession');
const labTests = require('./test_lab');
const siteTests = require('./test_site');

const VIEWPORT = [1280, 720];
// A point of the ground between the two grids, at the height of the page's middle: a box centred on the
// window covers it.
const BOX_PROBE = [513, VIEWPORT[1] / 2];
const PROGRAM_NAME = 'vedurazaravaza';
// The program's start-up with a window class whose layout was never stored (tests/web/CMakeLists.txt).
const FAILING_NAME = 'webstartupfailure';
const FAILING_SITE = process.argv[3];
// The exit codes after a failed start-up: OK, Cancel.
const STARTUP_FAILURE_CODE = 217;
// Long enough for many repeats and a few screenshots of the page while the key is down.
const HOLD_MS = 1500;

// Qt's highlight, behind selected text.
const HIGHLIGHT = [48, 140, 198];
// The width of a strip right of the page's middle that holds the box's text, wherever its lines end.
const TEXT_STRIP = 100;
// Text is dark grey: its channels add up to less than DARK_SUM and differ by GREY_SPREAD at most.
const DARK_SUM = 300;
// The box's face is light grey: its channels add up to more than LIGHT_SUM.
const LIGHT_SUM = 600;
const GREY_SPREAD = 30;
// How far the selected text is dragged away, down and to the right.
const DRAG_AWAY = [80, 60];
const ANSWER_MS = 10000;

const cellAndSquare = (n, cellColour, squareColour) =>
    [[cellFillPoint(n), cellColour], ...(squareColour ? [[squareCentre(n), squareColour]] : [])];

async function openProgram(session, [width, height] = VIEWPORT, scale = 1) {
    const page = await session.openPage(width, height, '', undefined, scale);
    await page.waitForPixels([[cellFillPoint(1), LAYOUT.cells[1].colour], [squareCentre(3), LAYOUT.squares[3].colour],
                              [BOX_PROBE, LAYOUT.ground]], 'the first picture', FIRST_PICTURE_MS);
    return page;
}

const errorLines = (page) => page.console.filter((line) => line.startsWith(`${PROGRAM_NAME}: "`));

// Types `text` into cell n and presses Enter: the error box opens if the text is not a number.
async function enterIntoCell(page, n, text) {
    await page.click(cellCentre(n));
    await page.typeText(text);
    await page.key('Enter');
}

// The box is any colour but the ground where it covers the window's middle.
async function waitForBox(page, what) {
    await page.waitForScreen((shot) => (near(shot.pixel(...BOX_PROBE), LAYOUT.ground)
                                        ? `no error box covers the window's middle at (${BOX_PROBE.join(', ')})` : ''),
                             what);
}

// Waits until the page says that the program titled `title` has ended: its window gone, a line in its place.
async function waitForEnd(page, title) {
    await page.waitForPage(() => {
        const ended = document.getElementById('ended');
        return ended && getComputedStyle(ended).display !== 'none' &&
               getComputedStyle(document.getElementById('screen')).display === 'none';
    }, undefined, 'the page saying that the program has ended');
    const said = await page.page.$eval('#ended-text', (element) => element.textContent);
    if (said !== `${title} has ended.`) throw new Error(`the page says "${said}"`);
}

// A row of the open box's text. The box is centred on the window, so its text crosses the page's middle,
// where the ground shows above and below the box: the row between them with the most dark grey pixels in
// the strip right of the middle (the box's icon is left of it) among rows that also show the box's light
// face, since the darkest edge of the box's shadow is a dark grey too.
const isGrey = (colour) => Math.max(...colour) - Math.min(...colour) <= GREY_SPREAD;
const isDarkGrey = (colour) => colour.reduce((sum, value) => sum + value) < DARK_SUM && isGrey(colour);
const isLightGrey = (colour) => colour.reduce((sum, value) => sum + value) > LIGHT_SUM && isGrey(colour);

async function boxTextRow(page) {
    const shot = await page.screenshot();
    const [x, y] = BOX_PROBE;
    let top = y;
    while (top > 0 && !near(shot.pixel(x, top - 1), LAYOUT.ground)) top--;
    let bottom = y;
    while (bottom < shot.height - 1 && !near(shot.pixel(x, bottom + 1), LAYOUT.ground)) bottom++;
    let best = { row: null, dark: 0 };
    for (let row = top; row <= bottom; row++) {
        let dark = 0;
        let face = 0;
        for (let column = x; column <= x + TEXT_STRIP; column++) {
            const colour = shot.pixel(column, row);
            if (isDarkGrey(colour)) dark++;
            else if (isLightGrey(colour)) face++;
        }
        if (face > 0 && dark > best.dark) best = { row, dark };
    }
    if (best.row === null) throw new Error(`no text in the box between rows ${top} and ${bottom}`);
    return best.row;
}

// `action`, or an error naming `what` once the page has not answered for ANSWER_MS: a page whose program
// spins takes no more input, and the DevTools protocol waits for it far longer.
async function answered(action, what) {
    let timer;
    const deadline = new Promise((resolve, reject) => {
        timer = setTimeout(() => reject(new Error(`the page stopped answering: ${what}`)), scaled(ANSWER_MS));
    });
    try {
        return await Promise.race([action(), deadline]);
    } finally {
        clearTimeout(timer);
    }
}

// Presses the window's "Enable Screen Reader" button. It is hidden from sight; a screen reader's user
// activates it, as a click does.
async function enableScreenReader(page) {
    const buttons = await page.inQtWindows((root) => {
        const found = [...root.querySelectorAll('.qt-window button')]
            .filter((button) => /screen reader/i.test(button.textContent));
        if (found.length) found[0].click();
        return found.length;
    });
    if (buttons < 1) throw new Error('the window offers no "Enable Screen Reader" button');
}

// What a screen reader is told of cell n and its square, as on the desktop (tests/a11y): the names by their
// places, the descriptions by the cell's level.
function spokenCell(n, level) {
    const [column, row] = [Math.floor((n - 1) / 10) + 1, (n - 1) % 10 + 1];
    const bits = (level >> 1).toString(2).padStart(7, '0');
    const parity = level % 2 ? 'odd' : 'even';
    return {
        cell: { name: `Cell ${n}, column ${column}, row ${row}`,
                description: `Level ${level}: bits ${bits} and lowest bit ${level % 2} (${parity})` },
        square: { name: `Bit of cell ${n}, column ${column}, row ${row}`,
                  description: level % 2 ? 'Lowest bit 1, black (odd level)' : 'Lowest bit 0, white (even level)' },
    };
}

// The browser's accessibility tree, as a screen reader gets it: the text fields and the pictures, each
// with its name and description.
async function accessibleControls(page) {
    const found = { textbox: [], image: [] };
    const walk = (node) => {
        const role = node.role === 'img' ? 'image' : node.role;
        if (found[role]) found[role].push({ name: node.name, description: node.description });
        (node.children || []).forEach(walk);
    };
    walk(await page.page.accessibility.snapshot());
    return found;
}

// Waits until the accessibility tree tells every cell and square what `levels` ({cell: level}) make them
// tell; the error names the first that the tree tells otherwise.
async function waitForSpokenLevels(page, levels, what) {
    const deadline = Date.now() + scaled(ANSWER_MS);
    let wrong;
    do {
        const { textbox, image } = await accessibleControls(page);
        const told = (list, { name, description }) => list.some((node) => node.name === name &&
                                                                          node.description === description);
        wrong = null;
        for (const [n, level] of Object.entries(levels)) {
            const { cell, square } = spokenCell(Number(n), level);
            if (!told(textbox, cell)) wrong = `no text field "${cell.name}" described "${cell.description}"`;
            else if (!told(image, square)) wrong = `no picture "${square.name}" described "${square.description}"`;
            if (wrong) {
                const named = [...textbox, ...image].find((node) => node.name === cell.name || node.name === square.name);
                wrong += named ? `; the tree has one described "${named.description}"` :
                    `; the tree has ${textbox.length} text fields and ${image.length} pictures, the first named ` +
                    `"${(textbox[0] || image[0] || {}).name}"`;
                break;
            }
        }
        if (!wrong) return;
        await sleep(100);
    } while (Date.now() < deadline);
    throw new Error(`${what}: ${wrong}`);
}

// At a device pixel ratio the page keeps the design in CSS pixels: the screenshot shows it that many times
// larger, each square with its outline where the design has it.
function scaledTest(scale) {
    return {
        name: `at device pixel ratio ${scale}: the start-up picture at its scaled places, the squares' outlines, ` +
              'and a commit by a press on a square',
        async run(session) {
            const page = await openProgram(session, VIEWPORT, scale);
            const outlines = [];
            for (let n = 1; n <= 100; n++) {
                const { left, top, width } = LAYOUT.squares[n];
                outlines.push([[left, top + width / 2], BLACK], [[left + width / 2, top], BLACK]);
            }
            await page.waitForPixels([...startupPicture(), ...outlines], `the start-up picture at ratio ${scale}`);
            await page.click(cellCentre(23));
            await page.typeText('77');
            await page.click(squareCentre(3));
            await page.waitForPixels([...cellAndSquare(23, grey(77), BLACK),
                                      [squareCentre(3), LAYOUT.squares[3].colour]],
                                     `Edit23 after 77 and a press on Shape3 at ratio ${scale}`);
        },
    };
}

const tests = [
    {
        name: 'start-up: the caption titles the page, the design sits at the top left on its ground, all 100 ' +
              'cells and squares show, Edit1 has the keyboard',
        async run(session) {
            const page = await openProgram(session);
            await page.waitForPixels(startupPicture(), 'the start-up picture');
            const title = await page.page.title();
            if (title !== LAYOUT.caption) throw new Error(`the page's title is "${title}", not "${LAYOUT.caption}"`);
            // No click: the keys go where the focus is when the page is ready.
            await page.key('a', ['Control']);
            await page.typeText('77');
            await page.key('Enter');
            await page.waitForPixels(cellAndSquare(1, grey(77), BLACK), 'Edit1 after 77 and Enter typed on arrival');
        },
    },
    {
        name: 'every commit occasion: Enter, Tab, Shift+Tab, a click into another cell, a press of either ' +
              'button on a square; a number outside 0 to 255 turns the cell red',
        async run(session) {
            const page = await openProgram(session);
            const square24 = LAYOUT.squares[24].colour;
            const square3 = LAYOUT.squares[3].colour;
            const square100 = LAYOUT.squares[100].colour;
            // Each step is what the user does, then what the page must show. A click selects the whole text
            // on release, and so do Tab and Shift+Tab, so typing replaces it.
            const steps = [
                ['click Edit23, type 77, Enter',
                 () => enterIntoCell(page, 23, '77'), cellAndSquare(23, grey(77), BLACK)],
                ['type 240, Tab', async () => { await page.typeText('240'); await page.key('Tab'); },
                 cellAndSquare(23, grey(240), WHITE)],
                ['type 256 into Edit24, Enter', async () => { await page.typeText('256'); await page.key('Enter'); },
                 [...cellAndSquare(24, RED, square24), [cellFillPoint(23), grey(240)]]],
                ['type 9, Shift+Tab', async () => { await page.key('a', ['Control']); await page.typeText('9');
                                                    await page.key('Tab', ['Shift']); },
                 cellAndSquare(24, grey(9), BLACK)],
                ['type 5 into Edit23, click Edit57', async () => { await page.typeText('5');
                                                                   await page.click(cellCentre(57)); },
                 cellAndSquare(23, grey(5), BLACK)],
                ['type 7, press on Shape3', async () => { await page.typeText('7'); await page.click(squareCentre(3)); },
                 [...cellAndSquare(57, grey(7), BLACK), [squareCentre(3), square3]]],
                ['click Edit58, type 8, right-button press on Shape100',
                 async () => { await page.click(cellCentre(58)); await page.typeText('8');
                               await page.click(squareCentre(100), 'right'); },
                 [...cellAndSquare(58, grey(8), WHITE), [squareCentre(100), square100]]],
            ];
            for (const [what, act, expected] of steps) {
                await act();
                await page.waitForPixels(expected, `the page after: ${what}`);
            }
            if (errorLines(page).length) throw new Error(`unexpected error box: ${errorLines(page)[0]}`);
        },
    },
    {
        name: 'a held Enter commits once, on its release',
        async run(session) {
            const page = await openProgram(session);
            await page.click(cellCentre(5));
            await page.typeText('77');
            await page.holdKeyKeeping('Enter', HOLD_MS,
                                      cellAndSquare(5, LAYOUT.cells[5].colour, LAYOUT.squares[5].colour),
                                      'Edit5 changed while Enter was held');
            await page.waitForPixels(cellAndSquare(5, grey(77), BLACK), 'Edit5 after the release of a held Enter');

            // A text that is not a number: any commit of a repeat would open a box of its own.
            await page.key('a', ['Control']);
            await page.typeText('abc');
            await page.holdKeyKeeping('Enter', HOLD_MS, [[BOX_PROBE, LAYOUT.ground]],
                                      'an error box opened while Enter was held');
            await waitForBox(page, 'the error box after the release of a held Enter');
            await page.key('Enter');
            await page.waitForPixels([[BOX_PROBE, LAYOUT.ground], ...cellAndSquare(5, grey(77), BLACK)],
                                     'the window after OK');
            // A press on a square commits the cell again: the second box. Whatever the held key had left
            // queued would have come before it.
            await page.waitForPixels([[BOX_PROBE, LAYOUT.ground]], 'the window after OK');
            await page.click(squareCentre(40));
            await waitForBox(page, 'the error box after a press on a square');
            await page.key('Escape');
            await page.waitForConsole(/exit code 0$/, 'the end after Cancel');
            const boxes = errorLines(page).length;
            if (boxes !== 2) throw new Error(`a held Enter on abc and a press on a square showed ${boxes} error boxes, not two`);
        },
    },
    {
        name: 'the error box: one per failure, its exact text under the program\'s name; OK goes on',
        async run(session) {
            const page = await openProgram(session);
            await enterIntoCell(page, 5, 'abc');
            await waitForBox(page, 'the error box after abc and Enter');
            const line = await page.waitForConsole(/^vedurazaravaza: "/, 'the error box\'s text');
            const expected = errorBoxText(PROGRAM_NAME, 'abc');
            if (line !== expected)
                throw new Error(`the box says ${JSON.stringify(line)}, not ${JSON.stringify(expected)}`);
            await page.key('Enter');
            // The cell keeps its colour and the rejected text: the next commit fails again.
            await page.waitForPixels([[BOX_PROBE, LAYOUT.ground], ...cellAndSquare(5, LAYOUT.cells[5].colour,
                                                                                  LAYOUT.squares[5].colour)],
                                     'the window after OK');
            await page.click(squareCentre(40));
            await waitForBox(page, 'the second error box for the same text');
            await page.key('Enter');
            await page.waitForPixels([[BOX_PROBE, LAYOUT.ground]], 'the window after the second OK');
            const boxes = errorLines(page).length;
            if (boxes !== 2) throw new Error(`two failed commits showed ${boxes} error boxes`);
        },
    },
    {
        name: 'after OK the keyboard is back in the failing cell: the next Enter fails again',
        async run(session) {
            const page = await openProgram(session);
            await enterIntoCell(page, 5, 'abc');
            await waitForBox(page, 'the error box after abc and Enter');
            await page.key('Enter');
            await page.waitForPixels([[BOX_PROBE, LAYOUT.ground]], 'the window after OK');
            await page.key('Enter');
            await waitForBox(page, 'the second error box, after Enter alone');
        },
    },
    {
        name: 'while the error box is open nothing reaches the window under it, and a drag of the box\'s selected ' +
              'text leaves the page answering; after OK the failing cell has the keyboard',
        async run(session) {
            const page = await openProgram(session);
            await enterIntoCell(page, 5, 'abc');
            await waitForBox(page, 'the error box after abc and Enter');
            // A click into another cell, a level typed there, a press of either button on a square: each
            // would commit or open a box if it reached the window.
            await page.click(cellCentre(23));
            await page.typeText('77');
            await page.click(squareCentre(23));
            await page.click(squareCentre(40), 'right');

            // Text selected across the middle of the box, then taken by the mouse and dragged away.
            const row = await boxTextRow(page);
            const [left, right] = [BOX_PROBE[0], BOX_PROBE[0] + TEXT_STRIP];
            await page.drag([left, row], [right, row]);
            await page.waitForScreen((shot) => {
                for (let x = left; x <= right; x++)
                    if (near(shot.pixel(x, row), HIGHLIGHT)) return '';
                return `no selected text on row ${row} of the box`;
            }, 'the box\'s text selected by the mouse');
            const middle = (left + right) / 2;
            await answered(() => page.drag([middle, row], [middle + DRAG_AWAY[0], row + DRAG_AWAY[1]]),
                           'a drag of the box\'s selected text');
            await answered(() => waitForBox(page, 'the error box after the drag'), 'the box after the drag');

            await page.key('Enter');
            // Everything before OK has been handled once the box has gone.
            await page.waitForPixels([[BOX_PROBE, LAYOUT.ground], ...cellAndSquare(5, LAYOUT.cells[5].colour,
                                                                                  LAYOUT.squares[5].colour)],
                                     'the window after OK');
            await page.waitForPixels([...cellAndSquare(23, LAYOUT.cells[23].colour, LAYOUT.squares[23].colour),
                                      [squareCentre(40), LAYOUT.squares[40].colour]],
                                     'cell 23 and squares 23 and 40, untouched under the box');
            const boxes = errorLines(page).length;
            if (boxes !== 1) throw new Error(`one failure and input at the window under its box showed ${boxes} boxes`);
            await page.key('a', ['Control']);
            await page.typeText('9');
            await page.key('Enter');
            await page.waitForPixels(cellAndSquare(5, grey(9), BLACK), 'Edit5 after 9 and Enter, typed after OK');
        },
    },
    {
        name: 'Cancel ends the program: its window goes, the page says so, writes the exit code 0 to its ' +
              'console and starts again on request',
        async run(session) {
            const page = await openProgram(session);
            await enterIntoCell(page, 5, 'abc');
            await waitForBox(page, 'the error box after abc and Enter');
            await page.key('Escape');
            await page.waitForConsole(/^vedurazaravaza: exit code 0$/, 'the exit code');
            await waitForEnd(page, LAYOUT.caption);
            // The window is gone from the page's pixels too.
            await page.waitForPixels([[[1150, 300], WHITE], [cellFillPoint(50), WHITE]], 'the page after the end');
            const button = await page.page.$eval('#restart', (element) => {
                const box = element.getBoundingClientRect();
                return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
            });
            await Promise.all([page.page.waitForNavigation({ waitUntil: 'load', timeout: scaled(FIRST_PICTURE_MS) }),
                               page.click(button)]);
            await page.waitForPixels(startupPicture(), 'the start-up picture after "Start again"', FIRST_PICTURE_MS);
        },
    },
    {
        name: 'a start-up that fails shows its box on the empty page; OK ends the program with exit code 217, ' +
              'Cancel with 0, and the page says that it has ended',
        async run(session) {
            if (!FAILING_SITE) throw new Error('no page of a failing start-up given (the second argument)');
            const server = new PageServer(FAILING_SITE);
            const site = await server.start();
            try {
                for (const [key, code] of [['Enter', STARTUP_FAILURE_CODE], ['Escape', 0]]) {
                    const page = await session.openPage(...VIEWPORT, '', site);
                    const line = await page.waitForConsole(new RegExp(`^${FAILING_NAME}: `),
                                                           'the start-up\'s error box', FIRST_PICTURE_MS);
                    if (!line.includes('TMissingLayout') || !line.endsWith(ERROR_BOX_ENDING))
                        throw new Error(`the box says ${JSON.stringify(line)}`);
                    // The box covers the middle of the page, which shows nothing else.
                    await page.waitForScreen((shot) => (near(shot.pixel(...BOX_PROBE), shot.pixel(0, 0))
                                                        ? 'the middle of the page looks like its corner' : ''),
                                             'the error box on the page');
                    await page.key(key);
                    await page.waitForConsole(new RegExp(`^${FAILING_NAME}: exit code ${code}$`),
                                              `the exit code after ${key}`);
                    await waitForEnd(page, FAILING_NAME);
                    await page.page.close();
                }
            } finally {
                await server.stop();
            }
        },
    },
    {
        name: 'a page smaller than the window scrolls to all of it, and input lands where it is shown',
        async run(session) {
            const [width, height] = [800, 400];
            const page = await session.openPage(width, height);
            await page.waitForPixels([[cellFillPoint(1), LAYOUT.cells[1].colour]], 'the first picture', FIRST_PICTURE_MS);
            const extent = await page.page.evaluate(() => [document.scrollingElement.scrollWidth,
                                                           document.scrollingElement.scrollHeight]);
            if (extent[0] < LAYOUT.width || extent[1] < LAYOUT.height)
                throw new Error(`the page scrolls over ${extent.join(' × ')}, less than the window's ` +
                                `${LAYOUT.width} × ${LAYOUT.height}`);
            const [dx, dy] = await page.page.evaluate(() => {
                window.scrollTo(document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight);
                return [window.scrollX, window.scrollY];
            });
            const shown = ([x, y]) => [x - dx, y - dy];
            await page.waitForPixels([[shown(squareCentre(100)), LAYOUT.squares[100].colour],
                                      [shown(cellFillPoint(100)), LAYOUT.cells[100].colour]],
                                     'the lower right corner of the window, scrolled into view');
            await page.click(shown(cellCentre(100)));
            await page.typeText('7');
            await page.click(shown(squareCentre(99)));
            await page.waitForPixels([[shown(cellFillPoint(100)), grey(7)], [shown(squareCentre(100)), BLACK]],
                                     'Edit100 after 7 and a press on Shape99, scrolled');
        },
    },
    {
        name: 'for screen readers: after the window\'s "Enable Screen Reader" button, each of the 100 cells is a ' +
              'text field of the page at the cell\'s place, and text put into one reaches its cell',
        async run(session) {
            const page = await openProgram(session);
            await enableScreenReader(page);
            const cells = Object.values(LAYOUT.cells).map(({ left, top }) => [left, top]);
            await page.waitForPage(() => document.querySelector('#screen > #qt-shadow-container').shadowRoot
                .querySelectorAll('input[type="text"]').length >= 100, undefined, 'the cells as text fields');
            const missing = await page.inQtWindows((root, places) => {
                const fields = [...root.querySelectorAll('input[type="text"]')]
                    .map((field) => field.getBoundingClientRect());
                return places.filter(([x, y]) => !fields.some((box) => Math.abs(box.x - x) <= 1 &&
                                                                        Math.abs(box.y - y) <= 1));
            }, cells);
            if (missing.length)
                throw new Error(`no text field at the places of ${missing.length} cells, ` +
                                `such as ${missing[0].join(', ')}`);
            // Text put into cell 23's field becomes the cell's text; Enter in the cell commits it.
            await page.inQtWindows((root, [x, y]) => {
                const field = [...root.querySelectorAll('input[type="text"]')].find((input) => {
                    const box = input.getBoundingClientRect();
                    return Math.abs(box.x - x) <= 1 && Math.abs(box.y - y) <= 1;
                });
                field.value = '77';
                field.dispatchEvent(new Event('input', { bubbles: true }));
            }, [LAYOUT.cells[23].left, LAYOUT.cells[23].top]);
            await page.click(cellCentre(23));
            await page.key('End');
            await page.key('Enter');
            await page.waitForPixels(cellAndSquare(23, grey(77), BLACK),
                                     'Edit23 after 77 put into its field and Enter');
        },
    },
    {
        name: 'for screen readers: once the screen reader is enabled, the browser\'s accessibility tree names each of ' +
              'the 100 cells and squares as the desktop does, with its description, and a commit changes the ' +
              'descriptions there; the window looks as designed',
        browsers: ['chromium'],
        why: 'puppeteer reads the accessibility tree only through the DevTools protocol ("CDP support is ' +
             'required for this feature"), which Firefox does not speak',
        async run(session) {
            const page = await openProgram(session);
            await enableScreenReader(page);
            const levels = Object.fromEntries(Object.entries(LAYOUT.cells).map(([n, cell]) => [n, cell.colour[0]]));
            await waitForSpokenLevels(page, levels, 'the cells and squares in the accessibility tree');
            await page.waitForPixels(startupPicture(), 'the start-up picture with the screen reader enabled');
            // 217 (odd) becomes 100 (even): both descriptions change.
            await page.click(cellCentre(23));
            await page.key('a', ['Control']);
            await page.typeText('100');
            await page.key('Enter');
            await page.waitForPixels(cellAndSquare(23, grey(100), WHITE), 'Edit23 after 100 and Enter');
            await waitForSpokenLevels(page, { ...levels, 23: 100 }, 'cell 23 and its square after the commit');
        },
    },
    scaledTest(2),
    scaledTest(1.5),
];

runTests(process.argv[2], [...tests, ...labTests, ...siteTests]).catch((error) => {
    console.log(`FAIL the browser session: ${error.stack || error}`);
    process.exitCode = 2;
});
