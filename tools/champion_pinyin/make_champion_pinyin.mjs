#!/usr/bin/env node
// Writes the pinyin columns of the champion table in
// src/program/champions.cpp: for each row, the full pinyin and the initials
// of its title (the list's caption) and of the name players say, in
// lower-case ASCII without tones, ü written v as players type it
// ("九尾妖狐" -> "jiuweiyaohu", "jwyh"; "阿狸" -> "ali", "al").
//
// The table is read from and written back to the same file, row by row, so
// the columns follow the table. Run it again after changing a title or a
// name; the file is committed, node_modules is not:
//
//   cd tools/champion_pinyin && npm ci && node make_champion_pinyin.mjs
//
// --check changes nothing and fails when the file is not what it would
// write. An optional argument names another table file.
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { pinyin } from "pinyin-pro";

const ROOT = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const TABLE = join(ROOT, "src", "program", "champions.cpp");
const COUNT = 127;

// Readings the library gets wrong for these names, by character position.
const READINGS = {
  魂锁典狱长: [, , , , "zhang"], // 典狱长, the warden
};

// A row: caption, spoken name, identifier, then the columns made here (if
// any yet), and the row's number.
const ROW = /^(\s*)\{"([^"]*)", "([^"]*)", "([A-Za-z]+)"(?:, "[a-z]*"){0,4}\},(\s*\/\/ \d+)$/;

function syllables(text) {
  const chars = [...text.trim()];
  const read = pinyin(text.trim(), { toneType: "none", type: "array", v: true });
  if (read.length !== chars.length) throw new Error(`"${text}": ${read.length} syllables for ${chars.length} characters`);
  const fixed = READINGS[text.trim()];
  return read.map((s, i) => {
    let syllable = (fixed && fixed[i]) || s;
    // Input methods take lüe and nüe as "lue" and "nue" (there is no plain
    // lue to tell them from), lü and nü only as "lv" and "nv".
    syllable = syllable.replace(/^([ln])ve$/, "$1ue");
    if (!/^[a-z]+$/.test(syllable)) throw new Error(`"${text}": no pinyin for "${chars[i]}" (got "${syllable}")`);
    return syllable;
  });
}

function columns(text) {
  const s = syllables(text);
  return [s.join(""), s.map((x) => x[0]).join("")];
}

function rewrite(source) {
  let rows = 0;
  const lines = source.split("\n").map((line) => {
    const m = ROW.exec(line);
    if (!m) return line;
    const [, indent, caption, spoken, identifier, comment] = m;
    rows += 1;
    const cells = [caption, spoken, identifier, ...columns(caption), ...columns(spoken)];
    return `${indent}{${cells.map((c) => `"${c}"`).join(", ")}},${comment}`;
  });
  if (rows !== COUNT) throw new Error(`expected ${COUNT} champions in the table, found ${rows}`);
  return lines.join("\n");
}

function main(argv) {
  const check = argv.includes("--check");
  const file = argv.find((a) => a !== "--check") ?? TABLE;
  const before = readFileSync(file, "utf8");
  const after = rewrite(before);
  if (check) {
    if (after !== before) {
      console.error(`${file}: the pinyin columns are out of date; run make_champion_pinyin.mjs`);
      process.exit(1);
    }
    return;
  }
  if (after !== before) writeFileSync(file, after);
}

try {
  main(process.argv.slice(2));
} catch (e) {
  console.error(`make_champion_pinyin: ${e.message}`);
  process.exit(1);
}
