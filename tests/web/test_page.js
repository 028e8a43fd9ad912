// The program as a web page, in headless Chromium with real mouse and key events: the start-up picture,
// every occasion on which a cell commits, a held Enter, a red cell, the error box and its answers, a page
// smaller than the window, and screens of device pixel ratio 2 and 1.5; then the hiding lab's (test_lab.js)
// and the site's own tests (test_site.js).
//   node test_page.js <folder of the built page>       (VZ_WEB_TEST=<regex> runs the matching tests only)
'use strict';

const { BLACK, FIRST_PICTURE_MS, LAYOUT, RED, WHITE, cellCentre, cellFillPoint, errorBoxText, grey, near, runTests,
        scaled, squareCentre, startupPicture } = require('./browsersession');
const labTests = require('./test_lab');
const siteTests = require('./test_site');

const VIEWPORT = [1280, 720];
// A point of the ground between the two grids, at the height of the page's middle: a box centred on the
// window covers it.
const BOX_PROBE = [513, VIEWPORT[1] / 2];
const PROGRAM_NAME = 'vedurazaravaza';
// Long enough for many repeats and a few screenshots of the page while the key is down.
const HOLD_MS = 1500;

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
        name: 'Cancel ends the program: its window goes, the page says so, writes the exit code 0 to its ' +
              'console and starts again on request',
        async run(session) {
            const page = await openProgram(session);
            await enterIntoCell(page, 5, 'abc');
            await waitForBox(page, 'the error box after abc and Enter');
            await page.key('Escape');
            await page.waitForConsole(/^vedurazaravaza: exit code 0$/, 'the exit code');
            await page.waitForPage(() => {
                const ended = document.getElementById('ended');
                return ended && getComputedStyle(ended).display !== 'none' &&
                       getComputedStyle(document.getElementById('screen')).display === 'none';
            }, undefined, 'the page saying that the program has ended');
            const said = await page.page.$eval('#ended-text', (element) => element.textContent);
            if (said !== `${LAYOUT.caption} has ended.`) throw new Error(`the page says "${said}"`);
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
    scaledTest(2),
    scaledTest(1.5),
];

runTests(process.argv[2], [...tests, ...labTests, ...siteTests]).catch((error) => {
    console.log(`FAIL the browser session: ${error.stack || error}`);
    process.exitCode = 2;
});
