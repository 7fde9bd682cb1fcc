// The planner page in a real browser (headless Chromium through
// puppeteer-core), served on 127.0.0.1 by this test, against the native
// trelox-sky and trelox-aim run on the same campaigns.
//
//   PAGE_DIR          the built page (required)
//   TRELOX_BIN_DIR    the native programs (default: build/ of the repo)
//   CHROMIUM          the browser (default /usr/bin/chromium)
//   TRELOX_SCREENSHOT_DIR  where the views' screenshots go (default: a
//                     fresh temporary directory, named at the end)
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const http = require("node:http");
const {execFileSync, spawnSync} = require("node:child_process");
const puppeteer = require("puppeteer-core");

const REPO = path.resolve(__dirname, "../../..");
const PAGE_DIR = path.resolve(process.env.PAGE_DIR || "");
const BIN_DIR = path.resolve(process.env.TRELOX_BIN_DIR || path.join(REPO, "build"));
const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";
const WORK = fs.mkdtempSync(path.join(os.tmpdir(), "trelox-page-test-"));
const SHOTS = process.env.TRELOX_SCREENSHOT_DIR || fs.mkdtempSync(path.join(os.tmpdir(), "trelox-page-shots-"));
const KEEP_SHOTS = !process.env.TRELOX_SCREENSHOT_DIR;
fs.mkdirSync(SHOTS, {recursive: true});

const EXAMPLE = fs.readFileSync(path.join(REPO, "data/example.toml"), "utf8");

// Three campaigns beside the example. The clocks of Europe/Amsterdam go
// back from 03:00 CEST to 02:00 CET on 2026-10-25 (01:00 UT), within the
// night of 2026-10-24; Sydney lies south of the equator (no daylight saving
// in May); the third has rectangular fields turned about their lines of
// sight.
const CLOCK_CHANGE = EXAMPLE.replace("start = 2026-08-11", "start = 2026-10-24")
                            .replace("end = 2026-08-12", "end = 2026-10-25");
const SOUTHERN = `start = 2026-05-05
end = 2026-05-06
time_zone = "Australia/Sydney"

[aim]
lat = "33 50 0 S"
lon = 150.8
height_km = 100

[[station]]
name = "Sydney"
lat = -33.8688
lon = 151.2093
height_m = 60
fov_deg = 50

[[station]]
name = "Katoomba"
lat = "33 42 45 S"
lon = "150 18 42 E"
height_m = 1040
fov_deg = 70
star_lm = 5.5

[[station]]
name = "Mt \\"Keira\\" \\u00e9"
lat = -34.4278
lon = 150.8931
height_m = 40

[options]
step = 15
sun = -15
`;
const RECTANGLES = EXAMPLE.replace(/fov_deg = 60\nstar_lm = 6/, "fov_width_deg = 70\nfov_height_deg = 40\nrotation_deg = 30\nstar_lm = 6")
                          .replace(/fov_deg = 60\nstar_lm = 6/, "fov_width_deg = 50\nfov_height_deg = 30\nrotation_deg = -15\nstar_lm = 5.5");

// What the server has sent (the page and its worker's files alike).
const served = {bytes: 0, files: []};

function serve(dir) {
  const types = {".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
                 ".json": "application/json", ".toml": "text/plain", ".tsv": "text/plain", ".txt": "text/plain"};
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    const file = path.join(dir, rel);
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const body = fs.readFileSync(file);
    served.bytes += body.length;
    served.files.push(rel);
    res.writeHead(200, {"Content-Type": types[path.extname(file)] || "application/octet-stream",
                        "Cache-Control": "no-store"});
    res.end(body);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// The native program on a campaign text in a fresh directory of its own:
// {status, stderr, files: {name: Buffer}}.
function native(program, name, text, args = []) {
  const dir = fs.mkdtempSync(path.join(WORK, "native-"));
  fs.writeFileSync(path.join(dir, name), text);
  const r = spawnSync(path.join(BIN_DIR, program), [...args, name], {cwd: dir});
  const files = {};
  for (const f of fs.readdirSync(dir)) {
    if (f !== name && fs.statSync(path.join(dir, f)).isFile()) files[f] = fs.readFileSync(path.join(dir, f));
  }
  return {status: r.status, stderr: r.stderr.toString(), files};
}

// The text report without its catalogue line, which names where the
// catalogue was found (another path in the page's engine).
function comparable(text) {
  return String(text).replace(/^Catalogue .*$/m, "Catalogue");
}

let browser, server, base, page, downloads;

async function freshPage() {
  if (page) await page.close();
  page = await browser.newPage();
  await page.setViewport({width: 1366, height: 900});
  downloads = fs.mkdtempSync(path.join(WORK, "downloads-"));
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", {behavior: "allow", downloadPath: downloads});
  page.on("pageerror", (e) => console.log("page error:", e.message));
  return page;
}

async function open(hash = "", viewport) {
  await freshPage();
  if (viewport) await page.setViewport(viewport);
  await page.goto(base + "/index.html" + hash, {waitUntil: "load"});
  await page.waitForSelector("body[data-ready]", {timeout: 30000});
}

// Wait for the run under way to end: resolves with the runs' counter name's
// new value, or throws with the message shown.
async function waitRun(counter, before) {
  await page.waitForFunction((c, b) => (+document.body.dataset[c] || 0) > b ||
    document.querySelector(".field-error") || !document.getElementById("general-error").hidden,
    {timeout: 30000}, counter, before);
}

// Wait for the run a link starts; fails at once with a message shown instead.
async function firstRun() {
  await page.waitForFunction(() => +document.body.dataset.skyRuns >= 1 ||
    document.querySelector(".field-error") || !document.getElementById("general-error").hidden,
    {timeout: 30000});
  const shown = await page.evaluate(() => {
    const f = document.querySelector(".field-error");
    const g = document.getElementById("general-error");
    return (f ? f.textContent : "") + (g.hidden ? "" : g.textContent);
  });
  assert.equal(shown, "", "the run showed a message");
}

async function runs(counter) {
  return page.evaluate((c) => +document.body.dataset[c] || 0, counter);
}

async function download(buttonId, name) {
  await tab("tab-downloads");
  const file = path.join(downloads, name);
  if (fs.existsSync(file)) fs.unlinkSync(file);
  await page.click("#" + buttonId);
  for (let i = 0; i < 200 && !fs.existsSync(file); i++) await new Promise((r) => setTimeout(r, 50));
  await new Promise((r) => setTimeout(r, 100));
  return fs.readFileSync(file);
}

async function tab(id) {
  await page.click("#" + id);
}

async function shot(name) {
  await page.screenshot({path: path.join(SHOTS, name + ".png"), fullPage: true});
}

async function openFile(name, text) {
  const file = path.join(WORK, name);
  fs.writeFileSync(file, text);
  const input = await page.$("#file-input");
  await input.uploadFile(file);
  await page.waitForFunction((n) => document.getElementById("view-summary").textContent.includes(n), {}, name);
}

async function runSky() {
  const before = await runs("skyRuns");
  const t0 = Date.now();
  await page.click("#run");
  await waitRun("skyRuns", before);
  const ms = Date.now() - t0;
  assert.equal(await runs("skyRuns"), before + 1, "no plan: " +
               (await page.evaluate(() => (document.querySelector(".field-error") || document.getElementById("general-error")).textContent)));
  return ms;
}

async function fieldValue(field) {
  return page.$eval(`[data-field="${field}"]`, (e) => e.value);
}

test.before(async () => {
  assert.ok(fs.existsSync(path.join(PAGE_DIR, "index.html")), "no page in " + PAGE_DIR);
  server = await serve(PAGE_DIR);
  base = "http://127.0.0.1:" + server.address().port;
  browser = await puppeteer.launch({executablePath: CHROMIUM, headless: true,
                                    args: ["--no-sandbox", "--disable-gpu", "--no-first-run"]});
  await freshPage();
});

test.after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(WORK, {recursive: true, force: true});
  console.log("screenshots in " + SHOTS + (KEEP_SHOTS ? " (a temporary directory, kept for a human to look at)" : ""));
});

test("the first load stays under 5 MB", async () => {
  await freshPage();
  served.bytes = 0;
  served.files = [];
  await page.goto(base + "/index.html", {waitUntil: "load"});
  await page.waitForSelector("body[data-ready]", {timeout: 30000});
  // The engine loads in its worker at once: wait until it is ready.
  await page.evaluate(() => new Promise((r) => setTimeout(r, 3000)));
  console.log("first load: " + served.bytes + " bytes in " + served.files.length + " files (" +
              served.files.join(", ") + ")");
  assert.ok(served.files.includes("trelox-engine.js") || served.files.includes("engine-worker.js"),
            "the engine was not loaded: " + served.files.join(", "));
  assert.ok(served.bytes < 5 * 1024 * 1024, "first load " + served.bytes + " bytes");
});

test("#example opens the shipped example and runs it; its files are the native run's", async () => {
  await open("#example");
  await firstRun();
  assert.equal(await fieldValue("station1.name"), "Utrecht");
  assert.equal(await fieldValue("aim.lat"), "51 30 0 N");
  // Pressing Run again: the plan within 1 s.
  const ms = await runSky();
  console.log("example: Run pressed to plan shown " + ms + " ms (engine call " +
              (await page.evaluate(() => document.body.dataset.skyMs)) + " ms)");
  assert.ok(ms < 1000, "the plan took " + ms + " ms");
  const nat = native("trelox-sky", "example.toml", EXAMPLE);
  assert.equal(nat.status, 0);
  const csv = await download("dl-csv", "trelox-sky.csv");
  assert.ok(csv.equals(nat.files["trelox-sky.csv"]), "the page's CSV differs from the native one");
  const stations = await download("dl-stations", "trelox-sky-stations.csv");
  assert.ok(stations.equals(nat.files["trelox-sky-stations.csv"]));
  const text = await download("dl-text", "trelox-sky.txt");
  assert.equal(comparable(text), comparable(nat.files["trelox-sky.txt"]));
  // The summary shows the text's own totals: 75.82 and 53.56 for the two nights.
  const total = await page.$eval("#summary-total", (e) => e.textContent);
  assert.match(total, /129\.38 \(2 nights\)/);
  for (const t of ["summary", "nights", "charts", "map", "text", "downloads"]) {
    await tab("tab-" + t);
    await shot("example-" + t);
  }
  const charts = await page.$$eval("#charts svg.chart", (s) => s.length);
  assert.equal(charts, 3);
  // The map draws the run's lines of sight and fields, one per station, and
  // the three pairs' common areas, from the map's GeoJSON, whose pairs are
  // the native run's (the same outlines, areas and names; the page's engine
  // writes no coasts, the page draws its own).
  await tab("tab-map");
  assert.deepEqual(await page.$$eval("#map-svg .sight", (s) => s.length), 3);
  assert.deepEqual(await page.$$eval("#map-svg .field", (s) => s.length), 3);
  assert.deepEqual(await page.$$eval("#map-svg .common-area", (s) => s.length), 3);
  const mine = JSON.parse((await download("dl-geojson", "stations.geojson")).toString());
  const dir = fs.mkdtempSync(path.join(WORK, "native-map-"));
  fs.writeFileSync(path.join(dir, "example.toml"), EXAMPLE);
  const r = spawnSync(path.join(BIN_DIR, "trelox-sky"), ["--plots", "plots", "example.toml"], {cwd: dir});
  assert.equal(r.status, 0, r.stderr.toString());
  const theirs = JSON.parse(fs.readFileSync(path.join(dir, "plots", "stations.geojson")));
  const pairs = (doc) => doc.features.filter((f) => /common/.test(f.properties.kind || ""));
  const a = pairs(mine), b = pairs(theirs);
  assert.equal(a.length, 3);
  assert.equal(a.length, b.length);
  for (let k = 0; k < a.length; ++k) {
    // The areas to the last digits the two maths libraries share.
    const {area_km2: areaA, ...restA} = a[k].properties;
    const {area_km2: areaB, ...restB} = b[k].properties;
    assert.deepEqual(restA, restB);
    assert.ok(Math.abs(areaA - areaB) < 1e-9 * areaB, areaA + " " + areaB);
    const ca = a[k].geometry.coordinates.flat(Infinity);
    const cb = b[k].geometry.coordinates.flat(Infinity);
    assert.equal(ca.length, cb.length);
    for (let i = 0; i < ca.length; ++i) assert.ok(Math.abs(ca[i] - cb[i]) < 1e-6, "pair " + k + " vertex " + i);
  }
  assert.equal(mine.features.filter((f) => /coast|border/.test(f.properties.kind || "")).length, 0);
});

for (const [name, text, what] of [["clock-change.toml", CLOCK_CHANGE, "across a change of the clocks"],
                                  ["southern.toml", SOUTHERN, "south of the equator"],
                                  ["rectangles.toml", RECTANGLES, "with rectangular cameras"]]) {
  test("a campaign " + what + " opened from a file gives the native CSV and text", async () => {
    await open("");
    await openFile(name, text);
    await runSky();
    const err = await page.$eval("#general-error", (e) => (e.hidden ? "" : e.textContent));
    const nat = native("trelox-sky", name, text);
    assert.equal(nat.status, 0, nat.stderr);
    assert.ok(!/refused|not /.test(err), err);
    const csv = await download("dl-csv", "trelox-sky.csv");
    assert.ok(csv.equals(nat.files["trelox-sky.csv"]), "the page's CSV differs from the native one for " + name);
    const txt = await download("dl-text", "trelox-sky.txt");
    assert.equal(comparable(txt), comparable(nat.files["trelox-sky.txt"]));
    // The campaign the page writes is the same campaign: its run gives the same CSV.
    const written = await download("dl-campaign", name);
    const again = native("trelox-sky", name, written.toString());
    assert.ok(again.files["trelox-sky.csv"].equals(nat.files["trelox-sky.csv"]));
    if (name === "clock-change.toml") assert.match(txt.toString(), /Clocks go back/);
    if (name === "rectangles.toml") {
      // Station 1 made round again: its rectangle's keys leave the file.
      await page.select('[data-camera="1"]', "round");
      await page.type('[data-field="station1.fov_deg"]', "60");
      const round = (await download("dl-campaign", name)).toString();
      assert.equal(native("trelox-sky", name, round).files["trelox-sky.csv"].toString(),
                   native("trelox-sky", name, RECTANGLES.replace(/fov_width_deg = 70\nfov_height_deg = 40\nrotation_deg = 30/, "fov_deg = 60")).files["trelox-sky.csv"].toString());
    }
    await tab("tab-charts");
    await shot(name.replace(".toml", "") + "-charts");
  });
}

test("a refused campaign shows the program's message beside the field", async () => {
  await open("#example");
  await firstRun();
  // A latitude beyond the pole for the second station, typed into its field.
  const input = await page.$('[data-field="station2.lat"]');
  await input.click({clickCount: 3});
  await input.type("95 50 51 N");
  await page.click("#run");
  await page.waitForSelector(".field-error", {timeout: 30000});
  const written = await download("dl-campaign", "example.toml");
  const nat = native("trelox-sky", "example.toml", written.toString());
  assert.equal(nat.status, 1);
  const message = nat.stderr.trim().split("\n")[0].replace(/^trelox-sky: [^:]*:\d+:\d+: /, "");
  assert.match(message, /latitude of station 2/);
  const beside = await page.$eval('[data-field="station2.lat"]', (e) => {
    const m = e.nextElementSibling;
    return m && m.classList.contains("field-error") ? m.textContent : null;
  });
  assert.equal(beside, message);
  assert.equal(await page.$eval('[data-field="station2.lat"]', (e) => e.getAttribute("aria-invalid")), "true");
  await tab("tab-summary");
  await shot("refused");
  // An unknown time zone: the message beside the zone's field.
  await page.evaluate(() => {
    const z = document.querySelector('[data-field="time_zone"]');
    z.value = "Europe/Amsterdm";
    z.dispatchEvent(new Event("input"));
    const l = document.querySelector('[data-field="station2.lat"]');
    l.value = "50 50 51 N";
    l.dispatchEvent(new Event("input"));
  });
  await page.click("#run");
  await page.waitForSelector(".field-error", {timeout: 30000});
  const zoneMsg = await page.$eval('[data-field="time_zone"]', (e) => {
    const m = e.nextElementSibling;
    return m && m.classList.contains("field-error") ? m.textContent : null;
  });
  const nat2 = native("trelox-sky", "example.toml", (await download("dl-campaign", "example.toml")).toString());
  assert.equal(zoneMsg, nat2.stderr.trim().split("\n")[0].replace(/^trelox-sky: [^:]*:\d+:\d+: /, ""));
  // A misspelt key the form has no field for stays in the file, and its
  // message stands beside its station.
  const misspelt = EXAMPLE.replace("height_m = 100", "heigt_m = 100");
  await open("");
  await openFile("misspelt.toml", misspelt);
  await page.click("#run");
  await page.waitForSelector(".field-error", {timeout: 30000});
  const nat3 = native("trelox-sky", "misspelt.toml", misspelt);
  const keyMsg = await page.$eval('[data-field="station2.name"]', (e) => {
    const m = e.nextElementSibling;
    return m && m.classList.contains("field-error") ? m.textContent : null;
  });
  assert.equal(keyMsg, nat3.stderr.trim().split("\n")[0].replace(/^trelox-sky: [^:]*:\d+:\d+: /, ""));
  assert.match(keyMsg, /unknown key heigt_m/);
});

test("a station moved on the map changes the counts as the native run on the moved campaign", async () => {
  await open("#example");
  await firstRun();
  const before = await page.$eval("#summary-total", (e) => e.textContent);
  await tab("tab-map");
  // Drag Essen (station 3) with the mouse some way west and north.
  const marker = await page.$('#map-svg .marker[data-which="2"] circle');
  const box = await marker.boundingBox();
  const x = box.x + box.width / 2, y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x - 40, y - 30, {steps: 8});
  await page.mouse.up();
  // and then 5 km east with the keyboard.
  await page.$eval('#map-svg .marker[data-which="2"]', (e) => e.focus());
  for (let i = 0; i < 5; i++) await page.keyboard.press("ArrowRight");
  const lat = await fieldValue("station3.lat"), lon = await fieldValue("station3.lon");
  assert.notEqual(lat, "51 26 30 N");
  assert.equal(await fieldValue("aim.lat"), "51 30 0 N", "the drag moved the aiming point");
  assert.match(lat, /^5\d\.\d{5}$/);
  assert.match(lon, /^\d\.\d{5}$/);
  await runSky();
  const after = await page.$eval("#summary-total", (e) => e.textContent);
  assert.notEqual(after, before);
  const moved = (await download("dl-campaign", "example.toml")).toString();
  assert.match(moved, new RegExp("lat = " + lat.replace(".", "\\.")));
  const nat = native("trelox-sky", "example.toml", moved);
  assert.equal(nat.status, 0, nat.stderr);
  const csv = await download("dl-csv", "trelox-sky.csv");
  assert.ok(csv.equals(nat.files["trelox-sky.csv"]));
  // The page's summary total is the native text's nights added up.
  const nights = [...nat.files["trelox-sky.txt"].toString().matchAll(/^  \d{4}-\d\d-\d\d  .*: ([\d.]+)$/gm)];
  const sum = nights.reduce((a, m) => a + +m[1], 0);
  assert.match(after, new RegExp(sum.toFixed(2).replace(".", "\\.") + " \\(2 nights\\)"));
  await tab("tab-map");
  await shot("moved-map");
});

test("trelox-aim's best point on the page is the native one, and one click takes it over", async () => {
  await open("#example");
  await firstRun();
  const t0 = Date.now();
  const before = await runs("aimMs");
  await page.click("#run-aim");
  await page.waitForFunction(() => document.getElementById("aim-best") ||
                             !document.getElementById("general-error").hidden, {timeout: 30000});
  assert.equal(await page.$eval("#general-error", (e) => (e.hidden ? "" : e.textContent)), "");
  const ms = Date.now() - t0;
  console.log("example: trelox-aim search " + ms + " ms (engine call " +
              (await page.evaluate(() => document.body.dataset.aimMs)) + " ms)");
  void before;
  assert.ok(ms < 5000, "the search took " + ms + " ms");
  const nat = native("trelox-aim", "example.toml", EXAMPLE);
  assert.equal(nat.status, 0, nat.stderr);
  const want = JSON.parse(nat.files["trelox-aim.json"]).best;
  const got = JSON.parse(await download("dl-aim-json", "trelox-aim.json")).best;
  assert.deepEqual([got.lat, got.lon, got.height_km, got.expected], [want.lat, want.lon, want.height_km, want.expected]);
  const natAim = /\[aim\]\nlat = "([^"]+)"\nlon = "([^"]+)"/.exec(nat.files["trelox-aim.toml"].toString());
  await tab("tab-aim");
  await shot("aim");
  // The heat map draws every cell of the grid as a small square on the map.
  const grid = JSON.parse(nat.files["trelox-aim-grid.geojson"]);
  const cells = grid.features.filter((f) => f.properties.kind === "cell").length;
  const boxes = await page.$$eval("#heat-svg .cell", (c) => c.map((e) => e.getBBox()).map((b) => [b.width, b.height]));
  assert.equal(boxes.length, cells);
  assert.ok(boxes.every(([w, h]) => w > 2 && w < 100 && h > 2 && h < 100), "cells not drawn as small squares");
  const shown = await page.$eval("#aim-best", (e) => e.textContent);
  assert.ok(shown.includes(natAim[1]) && shown.includes(natAim[2]), shown);
  await page.click("#use-best");
  assert.equal(await fieldValue("aim.lat"), natAim[1]);
  assert.equal(await fieldValue("aim.lon"), natAim[2]);
  // Run on the point taken over: the best point's count, as trelox-aim says.
  await runSky();
  // (the summary adds the nights as the text rounds them, to 0.01)
  const total = await page.$eval("#summary-total", (e) => e.textContent);
  const shownTotal = +/campaign: ([\d.]+)/.exec(total)[1];
  assert.ok(Math.abs(shownTotal - want.expected) <= 0.02, total + " against " + want.expected);
});

test("a campaign dropped on the page opens in the form", async () => {
  await open("");
  await page.evaluate((text) => {
    const dt = new DataTransfer();
    dt.items.add(new File([text], "southern.toml", {type: "text/plain"}));
    document.body.dispatchEvent(new DragEvent("drop", {dataTransfer: dt, bubbles: true, cancelable: true}));
  }, SOUTHERN);
  await page.waitForFunction(() => document.getElementById("view-summary").textContent.includes("southern.toml"));
  assert.equal(await fieldValue("time_zone"), "Australia/Sydney");
  assert.equal(await fieldValue("aim.lat"), "33 50 0 S");
  assert.equal(await fieldValue("station2.star_lm"), "5.5");
});

test("a long step can be cancelled, and the page runs again after it", async () => {
  await open("#example");
  await firstRun();
  await page.click("#run-aim");
  await page.waitForSelector("#progress:not([hidden])");
  await page.$eval("#cancel", (b) => b.click());
  await page.waitForFunction(() => document.getElementById("progress").hidden);
  assert.equal(await page.$eval("#general-error", (e) => e.textContent), "Cancelled.");
  assert.equal(await page.$("#aim-best"), null);
  const ms = await runSky();
  assert.ok(ms < 60000);
  assert.match(await page.$eval("#summary-total", (e) => e.textContent), /129\.38/);
});

test("a link carries the campaign: opened, it runs the same plan", async () => {
  await open("");
  await openFile("southern.toml", SOUTHERN);
  await page.click("#share");
  await page.waitForFunction(() => document.getElementById("share-link").value.includes("#c="));
  const link = await page.$eval("#share-link", (e) => e.value);
  await freshPage();
  await page.goto(link, {waitUntil: "load"});
  await firstRun();
  assert.equal(await fieldValue("station2.name"), "Katoomba");
  assert.equal(await fieldValue("station3.name"), "Mt \"Keira\" \u00e9");
  const nat = native("trelox-sky", "campaign.toml", SOUTHERN);
  const csv = await download("dl-csv", "trelox-sky.csv");
  assert.ok(csv.equals(nat.files["trelox-sky.csv"]));
});

test("the page fits a phone and works with the keyboard alone", async () => {
  await open("#example", {width: 390, height: 844, isMobile: true, hasTouch: true});
  await firstRun();
  const wide = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(wide <= 400, "the page is " + wide + " px wide on a 390 px phone");
  await shot("phone");
  // The tabs answer the arrow keys.
  await page.focus("#tab-summary");
  await page.keyboard.press("ArrowRight");
  assert.equal(await page.evaluate(() => document.activeElement.id), "tab-nights");
  assert.equal(await page.$eval("#view-nights", (e) => e.hidden), false);
});

test("the page opened from file:// runs the example", async () => {
  await freshPage();
  await page.goto("file://" + path.join(PAGE_DIR, "index.html") + "#example", {waitUntil: "load"});
  await page.waitForFunction(() => +document.body.dataset.skyRuns >= 1 ||
                               !document.getElementById("general-error").hidden, {timeout: 30000});
  const err = await page.$eval("#general-error", (e) => (e.hidden ? "" : e.textContent));
  assert.equal(err, "");
  await shot("file-url");
});
