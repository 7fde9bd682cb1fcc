/* The planner page: the campaign form, opening and sharing a campaign, runs
 * of trelox-sky and trelox-aim with progress and cancelling, the views and
 * the downloads. The programs check the campaign; their message is shown
 * beside the field its line holds. */
"use strict";

(function () {
  var MAX_STATIONS = 4, MIN_STATIONS = 2;
  var $ = function (id) { return document.getElementById(id); };
  var el = TreloxViews.el;

  var state = {
    record: TreloxCampaign.emptyRecord(),
    fileName: "campaign.toml",  // the name the programs see and downloads get
    sky: null,                  // {files, csv, text, geojson, record}
    aim: null,                  // {files, json, grid, toml}
    written: null,              // the last campaign text run, with its line map
    engine: TreloxEngine.create(),
    busy: false
  };

  // ---- the form ----------------------------------------------------------

  var STATION_FIELDS = [
    ["name", "Name (optional, at most 40 bytes)", "text"],
    ["lat", "Latitude (deg, N positive, or \"52 5 24 N\")", "text"],
    ["lon", "Longitude (deg, E positive, or \"5 9 48 E\")", "text"],
    ["height_m", "Height above the WGS84 ellipsoid (m)", "decimal"]
  ];
  var ROUND_FIELDS = [["fov_deg", "Field of view, full diameter (deg)", "decimal"]];
  var RECT_FIELDS = [
    ["fov_width_deg", "Field width (deg)", "decimal"],
    ["fov_height_deg", "Field height (deg)", "decimal"],
    ["rotation_deg", "Rotation about the line of sight (deg, clockwise)", "decimal"]
  ];
  var CAMERA_FIELDS = [
    ["star_lm", "Stellar limiting magnitude (mag; empty: the options')", "decimal"],
    ["frame_rate", "Frame rate (frames/s; empty: the options')", "decimal"],
    ["pixels", "Pixels across the field (empty: the options')", "numeric"]
  ];

  function fieldLabel(field, text, mode) {
    var label = el("label", {}, text + " ");
    var input = el("input", {"data-field": field, type: "text"});
    if (mode !== "text") input.setAttribute("inputmode", mode);
    label.appendChild(input);
    return label;
  }

  function renderStations() {
    var box = $("stations");
    box.textContent = "";
    state.record.stations.forEach(function (st, i) {
      var n = i + 1, prefix = "station" + n + ".";
      var fs = el("fieldset", {"data-station": n});
      var lg = el("legend", {}, "Station " + n);
      fs.appendChild(lg);
      STATION_FIELDS.forEach(function (f) { fs.appendChild(fieldLabel(prefix + f[0], f[1], f[2])); });
      var rect = st.fov_width_deg !== undefined && st.fov_width_deg !== "" ||
                 st.fov_height_deg !== undefined && st.fov_height_deg !== "";
      var camLabel = el("label", {}, "Camera field ");
      var sel = el("select", {"data-camera": n});
      sel.appendChild(el("option", {value: "round"}, "round (a circle)"));
      sel.appendChild(el("option", {value: "rect"}, "rectangular"));
      sel.value = rect ? "rect" : "round";
      camLabel.appendChild(sel);
      fs.appendChild(camLabel);
      var round = el("div", {class: "round-fields"});
      ROUND_FIELDS.forEach(function (f) { round.appendChild(fieldLabel(prefix + f[0], f[1], f[2])); });
      var rectBox = el("div", {class: "rect-fields"});
      RECT_FIELDS.forEach(function (f) { rectBox.appendChild(fieldLabel(prefix + f[0], f[1], f[2])); });
      round.hidden = rect;
      rectBox.hidden = !rect;
      fs.appendChild(round);
      fs.appendChild(rectBox);
      sel.addEventListener("change", function () {
        var isRect = sel.value === "rect";
        round.hidden = isRect;
        rectBox.hidden = !isRect;
        // The hidden camera's keys are left out of the file.
        var drop = isRect ? ROUND_FIELDS : RECT_FIELDS;
        var keep = isRect ? RECT_FIELDS : ROUND_FIELDS;
        drop.forEach(function (f) { st["_" + f[0]] = st[f[0]]; delete st[f[0]]; });
        keep.forEach(function (f) { if (st["_" + f[0]] !== undefined) st[f[0]] = st["_" + f[0]]; });
        fillForm();
        changed();
      });
      var grid = el("div", {class: "grid"});
      CAMERA_FIELDS.forEach(function (f) { grid.appendChild(fieldLabel(prefix + f[0], f[1], f[2])); });
      fs.appendChild(grid);
      var rm = el("button", {type: "button", "data-remove": n}, "Remove station " + n);
      rm.disabled = state.record.stations.length <= MIN_STATIONS;
      rm.addEventListener("click", function () {
        state.record.stations.splice(i, 1);
        state.record.extra.station.splice(i, 1);
        renderStations();
        fillForm();
        changed();
      });
      fs.appendChild(rm);
      box.appendChild(fs);
    });
    $("add-station").disabled = state.record.stations.length >= MAX_STATIONS;
    bindInputs();
  }

  /* The record's value for a form field name ("start", "aim.lat",
   * "station2.height_m", "options.step"), and the place to set it. */
  function slot(field) {
    var m = /^station(\d+)\.(.*)$/.exec(field);
    if (m) return {obj: state.record.stations[m[1] - 1], key: m[2]};
    m = /^(aim|options)\.(.*)$/.exec(field);
    if (m) return {obj: state.record[m[1]], key: m[2]};
    return {obj: state.record.top, key: field};
  }

  function fillForm() {
    document.querySelectorAll("[data-field]").forEach(function (input) {
      var s = slot(input.dataset.field);
      var v = s.obj ? s.obj[s.key] : undefined;
      input.value = v === undefined ? "" : v;
    });
    var extra = state.record.extra;
    var n = extra.top.length + extra.aim.length + extra.options.length + extra.tail.length +
            extra.station.reduce(function (a, l) { return a + l.length; }, 0);
    $("extra-lines").hidden = n === 0;
    $("extra-lines").textContent = n ? n + " line" + (n === 1 ? "" : "s") +
      " of the file have no field here; they are kept in the campaign as written." : "";
  }

  function bindInputs() {
    document.querySelectorAll("[data-field]").forEach(function (input) {
      if (input.dataset.bound) return;
      input.dataset.bound = "1";
      input.addEventListener(input.tagName === "SELECT" ? "change" : "input", function () {
        var s = slot(input.dataset.field);
        if (!s.obj) return;
        if (input.value === "") delete s.obj[s.key];
        else s.obj[s.key] = input.value;
        clearFieldError(input);
        changed();
        if (/lat$|lon$|name$/.test(input.dataset.field)) drawMap();
      });
    });
  }

  function changed() {
    if (state.sky) $("stale").hidden = false;
  }

  function clearErrors() {
    document.querySelectorAll(".field-error").forEach(function (e) { e.remove(); });
    document.querySelectorAll("[aria-invalid]").forEach(function (e) {
      e.removeAttribute("aria-invalid");
      e.removeAttribute("aria-describedby");
    });
    $("general-error").hidden = true;
    $("general-error").textContent = "";
  }

  function clearFieldError(input) {
    var id = input.getAttribute("aria-describedby");
    if (id && $(id)) $(id).remove();
    input.removeAttribute("aria-invalid");
    input.removeAttribute("aria-describedby");
  }

  function showGeneral(text) {
    $("general-error").textContent = text;
    $("general-error").hidden = false;
  }

  /* A program's refusal beside the field whose line it names; a message
   * without a line (or at a line of no field) above the form. */
  function showRefusal(program, stderr) {
    var p = TreloxCampaign.parseMessage(stderr);
    var field = p.line && state.written ? state.written.fields[p.line - 1] : null;
    var m = !field && /station (\d)/.exec(p.message);
    if (!field && m) field = "station" + m[1] + ".name";
    var input = field && document.querySelector('[data-field="' + field + '"]');
    if (input && input.offsetParent === null) input = null;
    if (!input) {
      showGeneral(program + ": " + p.message);
      return;
    }
    var id = "error-" + field.replace(/\./g, "-");
    var msg = el("span", {class: "field-error", id: id, role: "alert"}, p.message);
    input.setAttribute("aria-invalid", "true");
    input.setAttribute("aria-describedby", id);
    input.parentNode.insertBefore(msg, input.nextSibling);
    input.focus();
  }

  // ---- opening a campaign -------------------------------------------------

  function load(text, name) {
    state.record = TreloxCampaign.read(text);
    state.fileName = /\.toml$/i.test(name || "") ? name.replace(/^.*[\\/]/, "") : "campaign.toml";
    state.sky = null;
    state.aim = null;
    clearErrors();
    renderStations();
    fillForm();
    $("stale").hidden = true;
    $("view-summary").textContent = "";
    $("view-summary").appendChild(el("p", {class: "empty"}, "Campaign " + state.fileName + " opened: press Run."));
    $("aim-result").textContent = "";
    $("heat").textContent = "";
    $("heat-legend").textContent = "";
    $("aim-empty").hidden = false;
    drawMap();
    renderDownloads();
  }

  function openFile(file) {
    var reader = new FileReader();
    reader.onload = function () { load(String(reader.result), file.name); };
    reader.onerror = function () { showGeneral("The file " + file.name + " could not be read."); };
    reader.readAsText(file);
  }

  function loadExample() {
    if (typeof TRELOX_EXAMPLE === "undefined") {
      showGeneral("The shipped example is missing from this page.");
      return false;
    }
    load(TRELOX_EXAMPLE, "example.toml");
    return true;
  }

  // ---- runs ---------------------------------------------------------------

  var timer = null;
  function progress(on, what) {
    $("progress").hidden = !on;
    $("run").disabled = on;
    $("run-aim").disabled = on;
    state.busy = on;
    clearInterval(timer);
    if (!on) return;
    var t0 = performance.now();
    $("cancel").disabled = false;
    function tick() { $("progress-text").textContent = what + "… " + ((performance.now() - t0) / 1000).toFixed(1) + " s"; }
    tick();
    timer = setInterval(tick, 100);
  }

  function decode(bytes) {
    if (bytes === undefined || bytes === null) return null;
    return typeof bytes === "string" ? bytes : new TextDecoder().decode(bytes);
  }

  /* Run a program on the form's campaign; resolves with its response, or
   * null when it was refused (its message shown) or cancelled. */
  async function runOn(program, args, what, mayRefusePlots) {
    clearErrors();
    var w = TreloxCampaign.write(state.record);
    state.written = w;
    var files = {};
    files[state.fileName] = w.text;
    progress(true, what);
    try {
      var res = await state.engine.run({program: program, args: args.concat([state.fileName]), files: files});
      if (res.status === 2 && mayRefusePlots && /plots/.test(decode(res.stderr) || "")) {
        return {refusedPlots: true};
      }
      if (res.status !== 0) {
        showRefusal(program, decode(res.stderr) || "");
        return null;
      }
      return res;
    } catch (e) {
      if (e.name !== "Cancelled") showGeneral(program + ": " + e.message);
      else showGeneral("Cancelled.");
      return null;
    } finally {
      progress(false);
    }
  }

  function findFile(files, name) {
    var keys = Object.keys(files || {});
    var k = keys.find(function (f) { return f === name; }) ||
            keys.find(function (f) { return f.replace(/^.*\//, "") === name; });
    return k === undefined ? null : files[k];
  }

  async function runSky() {
    if (state.busy) return;
    var t0 = performance.now();
    // The map's layers come with --plots; an engine built without pictures
    // refuses it (status 2), and the plan is then run without them.
    var res = await runOn("trelox-sky", state.noPlots ? [] : ["--plots", "plots"], "Planning with trelox-sky",
                          !state.noPlots);
    if (res && res.refusedPlots) {
      state.noPlots = true;
      res = await runOn("trelox-sky", [], "Planning with trelox-sky");
    }
    if (!res) return;
    var text = decode(findFile(res.files, "trelox-sky.txt"));
    var csvText = decode(findFile(res.files, "trelox-sky.csv"));
    if (text === null || csvText === null) {
      showGeneral("trelox-sky wrote no text or CSV.");
      return;
    }
    var gj = decode(findFile(res.files, "stations.geojson"));
    state.sky = {files: res.files, text: text, csv: TreloxViews.parseCsv(csvText),
                 geojson: gj ? JSON.parse(gj) : null,
                 record: JSON.parse(JSON.stringify(state.record)), campaign: state.written.text};
    $("stale").hidden = true;
    showSky();
    // On a narrow screen the results lie below the form: bring them up.
    if (window.matchMedia && window.matchMedia("(max-width: 900px)").matches) {
      $("tab-summary").scrollIntoView({block: "start"});
    }
    document.body.dataset.skyMs = String(Math.round(performance.now() - t0));
    document.body.dataset.skyRuns = String((+document.body.dataset.skyRuns || 0) + 1);
    warnings(res.stderr);
  }

  function warnings(stderr) {
    var w = String(decode(stderr) || "").split("\n").filter(function (l) { return /: warning: /.test(l); });
    if (w.length) showGeneral(w.join("\n"));
  }

  function stationNames(rec) {
    return rec.stations.map(function (s, i) { return s.name || "Station " + (i + 1); });
  }

  function stepMinutes(rows) {
    var best = 60;
    for (var i = 1; i < rows.length && i < 400; i++) {
      var d = (Date.parse(rows[i].utc) - Date.parse(rows[i - 1].utc)) / 60000;
      if (d > 0 && d < best) best = d;
    }
    return best;
  }

  function showSky() {
    var sky = state.sky;
    TreloxViews.renderSummary($("view-summary"), sky.text, stationNames(sky.record));
    var nights = TreloxViews.distinct(sky.csv.rows, "night");
    var streams = TreloxViews.distinct(sky.csv.rows, "stream");
    var label = function (s) { return s.replace(/_/g, " "); };
    [$("night-select"), $("chart-night-select")].forEach(function (s) { TreloxViews.fillSelect(s, nights); });
    [$("stream-select"), $("chart-stream-select")].forEach(function (s) {
      TreloxViews.fillSelect(s, streams, label);
      // Open on the stream of the most expected meteors.
      var sums = {};
      sky.csv.rows.forEach(function (r) { sums[r.stream] = (sums[r.stream] || 0) + (+r.expected || 0); });
      if (!s.dataset.chosen) s.value = streams.slice().sort(function (a, b) { return sums[b] - sums[a]; })[0];
    });
    showNight();
    showCharts();
    $("text-output").textContent = sky.text;
    drawMap();
    renderDownloads();
  }

  function showNight() {
    if (!state.sky) return;
    var night = $("night-select").value;
    var blocks = TreloxViews.nightBlocks(state.sky.text);
    $("night-info").textContent = "";
    $("night-info").appendChild(el("pre", {class: "text-output"}, blocks[night] || ""));
    TreloxViews.renderNightTable($("night-table"), state.sky.csv, night, $("stream-select").value,
                                 stationNames(state.sky.record));
  }

  function showCharts() {
    if (!state.sky) return;
    TreloxViews.renderCharts($("charts"), state.sky.csv, $("chart-night-select").value,
                             $("chart-stream-select").value, stationNames(state.sky.record),
                             stepMinutes(state.sky.csv.rows));
  }

  function formatDeg(v) { return (Math.round(v * 1e5) / 1e5).toFixed(5); }

  function drawMap() {
    var geo = state.sky && !$("stale").hidden ? null : state.sky && state.sky.geojson;
    TreloxMap.renderCampaign($("map"), $("map-legend"), state.record, geo, function (which, lon, lat) {
      var prefix = which === "aim" ? "aim." : "station" + (which + 1) + ".";
      var o = which === "aim" ? state.record.aim : state.record.stations[which];
      o.lat = formatDeg(lat);
      o.lon = formatDeg(((lon + 540) % 360) - 180);
      document.querySelector('[data-field="' + prefix + 'lat"]').value = o.lat;
      document.querySelector('[data-field="' + prefix + 'lon"]').value = o.lon;
      if (state.sky && $("stale").hidden) {
        $("stale").hidden = false;
        // Lines of sight and fields no longer hold: draw the markers alone.
        setTimeout(drawMap, 0);
      }
    });
  }

  async function runAim() {
    if (state.busy) return;
    var t0 = performance.now();
    var res = await runOn("trelox-aim", [], "Searching the best aiming point with trelox-aim");
    if (!res) return;
    var json = decode(findFile(res.files, "trelox-aim.json"));
    var grid = decode(findFile(res.files, "trelox-aim-grid.geojson"));
    var toml = decode(findFile(res.files, "trelox-aim.toml"));
    if (!json || !grid) {
      showGeneral("trelox-aim wrote no report or grid.");
      return;
    }
    state.aim = {files: res.files, json: JSON.parse(json), grid: JSON.parse(grid), toml: toml,
                 record: JSON.parse(JSON.stringify(state.record))};
    showAim();
    document.body.dataset.aimMs = String(Math.round(performance.now() - t0));
    selectTab("tab-aim");
    renderDownloads();
    warnings(res.stderr);
  }

  function showAim() {
    var a = state.aim, best = a.json.best, given = a.json.given;
    var box = $("aim-result");
    box.textContent = "";
    $("aim-empty").hidden = true;
    // trelox-aim writes the campaign for its best point: the aiming point and
    // whatever moves with it (a camera's stellar limit where its field
    // centre moves). Taking it over takes that file.
    var taken = a.toml ? TreloxCampaign.read(a.toml) : null;
    var bestAim = taken ? taken.aim : {lat: String(best.lat), lon: String(best.lon)};
    var p = el("p", {class: "aim-best", id: "aim-best"});
    p.textContent = "Best aiming point: " + bestAim.lat + ", " + bestAim.lon + " (" + best.lat + "°, " +
                    best.lon + "°), " + best.height_km + " km: " + best.expected +
                    " meteors expected, " + given.expected + " at the given point (+" + best.gain_percent + " %).";
    box.appendChild(p);
    var use = el("button", {type: "button", id: "use-best", class: "primary"}, "Use this point");
    use.addEventListener("click", function () {
      if (taken) {
        state.record = taken;
      } else {
        state.record.aim.lat = bestAim.lat;
        state.record.aim.lon = bestAim.lon;
      }
      renderStations();
      fillForm();
      changed();
      drawMap();
      use.disabled = true;
      use.textContent = "Taken over: press Run";
    });
    box.appendChild(use);
    var t = el("table");
    t.appendChild(el("caption", {class: "name"}, "Each station toward the best point"));
    var hr = el("tr");
    ["Station", "Azimuth (deg from north)", "Elevation (deg)", "Range (km)"].forEach(function (h) { hr.appendChild(el("th", {scope: "col"}, h)); });
    t.appendChild(hr);
    best.stations.forEach(function (s) {
      var tr = el("tr");
      tr.appendChild(el("td", {class: "name"}, s.name));
      [s.azimuth, s.elevation, s.range_km].forEach(function (v) { tr.appendChild(el("td", {}, String(v))); });
      t.appendChild(tr);
    });
    box.appendChild(t);
    TreloxMap.renderHeat($("heat"), $("heat-legend"), a.record, a.grid);
  }

  // ---- downloads and the link ----------------------------------------------

  function download(name, data, type) {
    var blob = new Blob([data], {type: type || "text/plain"});
    var a = el("a", {href: URL.createObjectURL(blob), download: name});
    document.body.appendChild(a);
    a.click();
    setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  }

  function renderDownloads() {
    var ul = $("downloads");
    ul.textContent = "";
    function item(id, label, name, get, type) {
      var li = el("li");
      var b = el("button", {type: "button", id: id}, label);
      b.addEventListener("click", function () { download(name, get(), type); });
      li.appendChild(b);
      ul.appendChild(li);
    }
    item("dl-campaign", "The campaign (" + state.fileName + ")", state.fileName,
         function () { return TreloxCampaign.write(state.record).text; }, "application/toml");
    if (state.sky) {
      [["dl-text", "The text report", "trelox-sky.txt", "text/plain"],
       ["dl-csv", "The rows (CSV)", "trelox-sky.csv", "text/csv"],
       ["dl-stations", "The stations (CSV)", "trelox-sky-stations.csv", "text/csv"],
       ["dl-geojson", "The map (GeoJSON)", "stations.geojson", "application/geo+json"],
       ["dl-sheet", "The campaign sheet (PDF)", "sheet.pdf", "application/pdf"]].forEach(function (d) {
        var f = findFile(state.sky.files, d[2]);
        if (f) item(d[0], d[1] + ": " + d[2], d[2], function () { return f; }, d[3]);
      });
    }
    if (state.aim) {
      [["dl-aim-text", "The search (text)", "trelox-aim.txt", "text/plain"],
       ["dl-aim-json", "The search (JSON)", "trelox-aim.json", "application/json"],
       ["dl-aim-toml", "The campaign with the best point", "trelox-aim.toml", "application/toml"],
       ["dl-aim-grid", "The heat map (GeoJSON)", "trelox-aim-grid.geojson", "application/geo+json"]].forEach(function (d) {
        var f = findFile(state.aim.files, d[2]);
        if (f) item(d[0], d[1] + ": " + d[2], d[2], function () { return f; }, d[3]);
      });
    }
  }

  async function share() {
    var frag = await TreloxCampaign.toLink(TreloxCampaign.write(state.record).text);
    var url = location.href.replace(/#.*$/, "") + "#" + frag;
    $("share-box").hidden = false;
    $("share-link").value = url;
    $("share-link").select();
    history.replaceState(null, "", "#" + frag);
    if (navigator.clipboard) navigator.clipboard.writeText(url).catch(function () {});
  }

  async function openFromLink() {
    var h = location.hash.replace(/^#/, "");
    if (h === "example") {
      if (loadExample()) await runSky();
    } else if (/^c=/.test(h)) {
      try {
        load(await TreloxCampaign.fromLink(h.slice(2)), "campaign.toml");
      } catch (e) {
        showGeneral("The link holds no campaign that can be read.");
        return;
      }
      await runSky();
    }
  }

  // ---- tabs -----------------------------------------------------------------

  function selectTab(id) {
    var tabs = Array.prototype.slice.call(document.querySelectorAll('[role="tab"]'));
    tabs.forEach(function (t) {
      var on = t.id === id;
      t.setAttribute("aria-selected", on ? "true" : "false");
      t.tabIndex = on ? 0 : -1;
      $(t.getAttribute("aria-controls")).hidden = !on;
    });
    if (id === "tab-map") drawMap();
  }

  function bindTabs() {
    var tabs = Array.prototype.slice.call(document.querySelectorAll('[role="tab"]'));
    tabs.forEach(function (t, i) {
      t.addEventListener("click", function () { selectTab(t.id); });
      t.addEventListener("keydown", function (ev) {
        var j = {ArrowRight: i + 1, ArrowLeft: i - 1, Home: 0, End: tabs.length - 1}[ev.key];
        if (j === undefined) return;
        ev.preventDefault();
        var next = tabs[(j + tabs.length) % tabs.length];
        selectTab(next.id);
        next.focus();
      });
    });
  }

  // ---- start ----------------------------------------------------------------

  function start() {
    bindTabs();
    bindInputs();
    if (Intl.supportedValuesOf) {
      var dl = $("zones");
      Intl.supportedValuesOf("timeZone").forEach(function (z) { dl.appendChild(el("option", {value: z})); });
    }
    $("file-input").addEventListener("change", function (ev) {
      if (ev.target.files[0]) openFile(ev.target.files[0]);
      ev.target.value = "";
    });
    $("open-file").addEventListener("click", function () { $("file-input").click(); });
    $("load-example").addEventListener("click", loadExample);
    $("run").addEventListener("click", runSky);
    $("run-aim").addEventListener("click", runAim);
    $("share").addEventListener("click", share);
    $("cancel").addEventListener("click", function () {
      if (!state.engine.cancel()) $("progress-text").textContent += " (this run cannot be cancelled here)";
    });
    $("add-station").addEventListener("click", function () {
      if (state.record.stations.length >= MAX_STATIONS) return;
      state.record.stations.push({});
      state.record.extra.station.push([]);
      renderStations();
      fillForm();
      changed();
      var first = document.querySelector('[data-field="station' + state.record.stations.length + '.name"]');
      if (first) first.focus();
    });
    ["night-select", "stream-select"].forEach(function (id) {
      $(id).addEventListener("change", function () { $(id).dataset.chosen = "1"; showNight(); });
    });
    ["chart-night-select", "chart-stream-select"].forEach(function (id) {
      $(id).addEventListener("change", function () { $(id).dataset.chosen = "1"; showCharts(); });
    });
    document.addEventListener("dragover", function (ev) { ev.preventDefault(); document.body.classList.add("dragging"); });
    document.addEventListener("dragleave", function () { document.body.classList.remove("dragging"); });
    document.addEventListener("drop", function (ev) {
      ev.preventDefault();
      document.body.classList.remove("dragging");
      var f = ev.dataTransfer && ev.dataTransfer.files[0];
      if (f) openFile(f);
    });
    window.addEventListener("hashchange", openFromLink);
    // An empty page starts from two empty stations.
    state.record.stations = [{}, {}];
    state.record.extra.station = [[], []];
    renderStations();
    fillForm();
    drawMap();
    renderDownloads();
    state.engine.warm();
    openFromLink().then(function () { document.body.dataset.ready = "1"; });
  }

  start();
})();
