// The web page's engine against the native programs: the same campaign
// gives the same bytes. Runs the native trelox-sky and trelox-aim of a build
// folder and the engine (through engine-api.js, as the page does) on the
// same files, each in a fresh temporary folder, and compares what they
// wrote. Also times the example's plan and search under node.
//
//   node web/engine/test/engine-test.mjs ENGINE_DIR NATIVE_BUILD_DIR
//
// Ends with status 0 when every check holds, 1 otherwise.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { openEngine } from "../run-node.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../../..");
const [engineDir, nativeDir] = process.argv.slice(2).map((d) => path.resolve(d));

// The catalogue as the engine finds it by default: where the installed
// programs find it (TRELOX_DATA_DIR of the web build).
const WEB_CATALOGUE = "/usr/share/trelox/showers.tsv";
// The plan and the search of the example, on a laptop: the page's budget.
const PLAN_SECONDS = 1;
const SEARCH_SECONDS = 5;

const fixture = (name) => path.join(here, name);
const data = (name) => path.join(root, "data", name);

// The cases: their files (name -> path) and the programs' command lines.
const cases = [
  { name: "example", files: { "example.toml": data("example.toml") }, args: ["example.toml"] },
  {
    name: "clock change",
    files: { "clock_change.toml": fixture("clock_change.toml") },
    args: ["clock_change.toml"],
  },
  { name: "southern", files: { "southern.toml": fixture("southern.toml") }, args: ["southern.toml"] },
  {
    name: "rectangular fields",
    files: { "rectangular.toml": fixture("rectangular.toml") },
    args: ["rectangular.toml"],
  },
  {
    name: "setup file, catalogue given, prefix",
    files: { "example.frm": data("example.frm"), "showers.tsv": data("showers.tsv") },
    args: ["-c", "showers.tsv", "-o", "plan", "--step", "20", "example.frm"],
  },
  {
    name: "setup file written as a campaign file (shortest texts of reals)",
    files: { "example.frm": data("example.frm") },
    args: ["--write-campaign", "example.toml", "example.frm"],
  },
];

function freshDir(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "trelox-web-test-"));
  for (const [name, from] of Object.entries(files)) fs.copyFileSync(from, path.join(dir, name));
  return dir;
}

// The native program's run: its exit status and the files it wrote.
function runNative(program, files, args) {
  const dir = freshDir(files);
  let status = 0;
  try {
    execFileSync(path.join(nativeDir, program), args, { cwd: dir, stdio: ["ignore", "pipe", "pipe"] });
  } catch (e) {
    status = e.status;
  }
  const out = {};
  for (const name of fs.readdirSync(dir)) {
    if (!(name in files)) out[name] = fs.readFileSync(path.join(dir, name));
  }
  fs.rmSync(dir, { recursive: true, force: true });
  return { status, files: out };
}

// The text with the native build's catalogue path named as the engine
// names its own (the one line where the two may differ).
function asInstalled(bytes) {
  const text = bytes.toString("latin1");
  const native = path.join(nativeDir, "showers.tsv");
  return Buffer.from(text.split(native).join(WEB_CATALOGUE), "latin1");
}

let failures = 0;
function check(what, f) {
  try {
    f();
    console.log("ok   " + what);
  } catch (e) {
    failures += 1;
    console.log("FAIL " + what + ": " + e.message.split("\n")[0]);
  }
}

const loadStart = performance.now();
const { engine, runProgram } = await openEngine(engineDir);
const loadSeconds = (performance.now() - loadStart) / 1000;
console.log(`engine loaded in ${loadSeconds.toFixed(3)} s`);

let id = 0;
async function runEngine(program, files, args) {
  const given = {};
  for (const [name, from] of Object.entries(files)) given[name] = new Uint8Array(fs.readFileSync(from));
  const start = performance.now();
  const reply = await runProgram(engine, { id: ++id, program, args, files: given });
  reply.seconds = (performance.now() - start) / 1000;
  return reply;
}

function sameFiles(native, web, normalise) {
  assert.deepEqual(Object.keys(web.files).sort(), Object.keys(native.files).sort());
  for (const [name, bytes] of Object.entries(native.files)) {
    const expected = normalise && name.endsWith(".txt") ? asInstalled(bytes) : bytes;
    assert.ok(Buffer.from(web.files[name]).equals(expected), name + " differs");
  }
}

for (const c of cases) {
  const native = runNative("trelox-sky", c.files, c.args);
  const web = await runEngine("trelox-sky", c.files, c.args);
  check(`trelox-sky ${c.name}: exit ${native.status}, the same files byte for byte`, () => {
    assert.equal(native.status, 0);
    assert.equal(web.status, native.status);
    sameFiles(native, web, !c.args.includes("-c"));
  });
  if (c.name === "example") {
    console.log(`     the example's plan: ${web.seconds.toFixed(3)} s`);
    check(`trelox-sky example within ${PLAN_SECONDS} s`, () => assert.ok(web.seconds < PLAN_SECONDS));
  }
}

// Local times across the clock change: the hour 02:00-03:00 appears once
// in summer time (+02:00) and once in winter time (+01:00).
{
  const web = await runEngine("trelox-sky", cases[1].files, cases[1].args);
  const csv = new TextDecoder().decode(web.files["trelox-sky.csv"]);
  check("clock change: 02:30 local both at +02:00 and at +01:00", () => {
    assert.match(csv, /2026-10-25T00:30:00Z,[^\n]*,2026-10-25T02:30\+02:00\n/);
    assert.match(csv, /2026-10-25T01:30:00Z,[^\n]*,2026-10-25T02:30\+01:00\n/);
  });
}

// The zone database as the native program reads it: a zone reached by a
// link (US/Pacific), and the suggestion for a name that is none, which
// looks through every zone.
{
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "trelox-web-test-"));
  const example = fs.readFileSync(data("example.toml"), "utf8");
  const zoned = (zone) => example.replace('time_zone = "Europe/Amsterdam"', `time_zone = "${zone}"`);
  fs.writeFileSync(path.join(dir, "link.toml"), zoned("US/Pacific"));
  fs.writeFileSync(path.join(dir, "loose.toml"), zoned("amsterdam"));
  const files = { "link.toml": path.join(dir, "link.toml"), "loose.toml": path.join(dir, "loose.toml") };
  let native = runNative("trelox-sky", files, ["link.toml"]);
  let web = await runEngine("trelox-sky", files, ["link.toml"]);
  check("a zone reached by a link: the same files byte for byte", () => {
    assert.equal(native.status, 0);
    sameFiles(native, web, true);
  });
  const stderr = (args) => {
    try {
      execFileSync(path.join(nativeDir, "trelox-sky"), args, { cwd: dir, stdio: "pipe" });
    } catch (e) {
      return { status: e.status, stderr: e.stderr.toString() };
    }
    return { status: 0, stderr: "" };
  };
  native = stderr(["loose.toml"]);
  web = await runEngine("trelox-sky", files, ["loose.toml"]);
  check("a name that is no zone: the same suggestion and status", () => {
    assert.equal(native.status, 1);
    assert.match(native.stderr, /did you mean "Europe\/Amsterdam"/);
    assert.equal(web.status, native.status);
    assert.equal(web.stderr, native.stderr);
  });
  fs.rmSync(dir, { recursive: true, force: true });
}

// A mistake on the command line: the programs' own message and status.
{
  const native = runNative("trelox-sky", {}, ["--step", "7", "x.toml"]);
  const web = await runEngine("trelox-sky", {}, ["--step", "7", "x.toml"]);
  check("a command-line mistake: exit 2 as natively", () => {
    assert.equal(native.status, 2);
    assert.equal(web.status, 2);
    assert.match(web.stderr, /^trelox-sky: /);
  });
}

// trelox-aim: the best point, the input aimed at it and the grid.
for (const c of cases.slice(0, 4)) {
  const native = runNative("trelox-aim", c.files, c.args);
  const web = await runEngine("trelox-aim", c.files, c.args);
  check(`trelox-aim ${c.name}: the best point, the aimed campaign and the grid as natively`, () => {
    assert.equal(native.status, 0);
    assert.equal(web.status, 0);
    const best = (files) => JSON.parse(Buffer.from(files["trelox-aim.json"]).toString()).best;
    assert.deepEqual(best(web.files), best(native.files));
    for (const name of ["trelox-aim.toml", "trelox-aim-grid.geojson"]) {
      assert.ok(Buffer.from(web.files[name]).equals(native.files[name]), name + " differs");
    }
    assert.ok(!("trelox-aim-map.png" in web.files), "the engine writes no heat map");
  });
  if (c.name === "example") {
    console.log(`     the example's search: ${web.seconds.toFixed(3)} s`);
    check(`trelox-aim example within ${SEARCH_SECONDS} s`, () =>
      assert.ok(web.seconds < SEARCH_SECONDS)
    );
  }
}

// Nothing is left behind in the module's file system.
check("the runs' folders are removed", () => assert.deepEqual(engine.FS.readdir("/work"), [".", ".."]));

process.exitCode = failures === 0 ? 0 : 1;
