// Small grey pictures written byte by byte, so that the tests know exactly what each file holds: a binary
// PGM, a GIF with a grey palette, and a baseline JPEG whose 8 × 8 blocks are each one level, which JPEG
// stores exactly (each block only its mean, quantised by 1). Pictures are given as levelAt(row, column).
'use strict';

// Every grey level has a palette entry of its own: 2^8 colours.
const GIF_COLOUR_BITS = 8;
const GIF_CLEAR = 1 << GIF_COLOUR_BITS;
const GIF_END = GIF_CLEAR + 1;
// Codes stay 9 bits wide as long as fewer than 512 - 258 codes follow a clear code.
const GIF_CODE_BITS = GIF_COLOUR_BITS + 1;
const GIF_CODES_PER_CLEAR = (1 << GIF_CODE_BITS) - GIF_END - 2;
const GIF_SUB_BLOCK = 255;

const JPEG_BLOCK = 8;
// Huffman code lengths: each DC size category (0 to 11) has a 4-bit code; the AC table holds only the end
// of block, as the 1-bit code 0.
const JPEG_DC_CATEGORIES = 12;
const JPEG_DC_CODE_BITS = 4;

function pgmOf(width, height, levelAt) {
    const pixels = [];
    for (let row = 0; row < height; row++)
        for (let column = 0; column < width; column++) pixels.push(levelAt(row, column));
    return Buffer.concat([Buffer.from(`P5\n${width} ${height}\n255\n`), Buffer.from(pixels)]);
}

// Bits written from the least significant up (GIF) or from the most significant down (JPEG).
class BitWriter {
    constructor(lowFirst) { this.lowFirst = lowFirst; this.bytes = []; this.byte = 0; this.used = 0; }
    write(value, count) {
        for (let i = 0; i < count; i++) {
            const bit = this.lowFirst ? (value >> i) & 1 : (value >> (count - 1 - i)) & 1;
            this.byte |= this.lowFirst ? bit << this.used : bit << (7 - this.used);
            if (++this.used === 8) this.flush();
        }
    }
    flush() {
        this.bytes.push(this.byte);
        this.byte = 0;
        this.used = 0;
    }
    // The last byte, filled with `pad` bits.
    finish(pad) {
        if (this.used) {
            if (pad) this.write((1 << (8 - this.used)) - 1, 8 - this.used);
            else this.flush();
        }
        return this.bytes;
    }
}

const word = (value) => [value & 0xFF, value >> 8];
const bigWord = (value) => [value >> 8, value & 0xFF];

// A GIF89a of one frame: a palette of 256 greys, each pixel its level's entry, as plain LZW codes.
function gifOf(width, height, levelAt) {
    const palette = [];
    for (let level = 0; level < GIF_CLEAR; level++) palette.push(level, level, level);
    const codes = new BitWriter(true);
    let sinceClear = GIF_CODES_PER_CLEAR;
    for (let row = 0; row < height; row++) {
        for (let column = 0; column < width; column++) {
            if (sinceClear === GIF_CODES_PER_CLEAR) {
                codes.write(GIF_CLEAR, GIF_CODE_BITS);
                sinceClear = 0;
            }
            codes.write(levelAt(row, column), GIF_CODE_BITS);
            sinceClear++;
        }
    }
    codes.write(GIF_END, GIF_CODE_BITS);
    const data = codes.finish(false);
    const blocks = [];
    for (let i = 0; i < data.length; i += GIF_SUB_BLOCK) {
        const block = data.slice(i, i + GIF_SUB_BLOCK);
        blocks.push(block.length, ...block);
    }
    return Buffer.from([
        ...Buffer.from('GIF89a'), ...word(width), ...word(height),
        0x80 | ((GIF_COLOUR_BITS - 1) << 4) | (GIF_COLOUR_BITS - 1), 0, 0, ...palette,
        0x2C, ...word(0), ...word(0), ...word(width), ...word(height), 0,
        GIF_COLOUR_BITS, ...blocks, 0, 0x3B,
    ]);
}

// A baseline JPEG of one grey component in which the block of 8 × 8 pixels at block row r and block column c
// is all blockLevel(r, c); pixels past the picture's edge belong to the edge's blocks.
function jpegOf(width, height, blockLevel) {
    const segment = (marker, body) => [0xFF, marker, ...bigWord(body.length + 2), ...body];
    const dcLengths = new Array(16).fill(0);
    dcLengths[JPEG_DC_CODE_BITS - 1] = JPEG_DC_CATEGORIES;
    const acLengths = new Array(16).fill(0);
    acLengths[0] = 1;
    const scan = new BitWriter(false);
    let previous = 0;
    for (let blockRow = 0; blockRow < Math.ceil(height / JPEG_BLOCK); blockRow++) {
        for (let blockColumn = 0; blockColumn < Math.ceil(width / JPEG_BLOCK); blockColumn++) {
            // A block of one level has only its DC coefficient, 8 × (level − 128).
            const dc = JPEG_BLOCK * (blockLevel(blockRow, blockColumn) - 128);
            const difference = dc - previous;
            previous = dc;
            const category = difference === 0 ? 0 : Math.floor(Math.log2(Math.abs(difference))) + 1;
            scan.write(category, JPEG_DC_CODE_BITS);
            scan.write(difference >= 0 ? difference : difference + (1 << category) - 1, category);
            scan.write(0, 1);  // end of block
        }
    }
    // A 0xFF in the entropy-coded data is followed by a 0 byte.
    const data = scan.finish(true).flatMap((byte) => (byte === 0xFF ? [0xFF, 0x00] : [byte]));
    return Buffer.from([
        0xFF, 0xD8,
        ...segment(0xDB, [0x00, ...new Array(64).fill(1)]),
        ...segment(0xC0, [8, ...bigWord(height), ...bigWord(width), 1, 1, 0x11, 0]),
        ...segment(0xC4, [0x00, ...dcLengths, ...Array.from({ length: JPEG_DC_CATEGORIES }, (_, i) => i)]),
        ...segment(0xC4, [0x10, ...acLengths, 0x00]),
        ...segment(0xDA, [1, 1, 0x00, 0, 63, 0]),
        ...data,
        0xFF, 0xD9,
    ]);
}

module.exports = { JPEG_BLOCK, gifOf, jpegOf, pgmOf };
