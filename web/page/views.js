/* The views of a trelox-sky run: the summary (from the text's campaign
 * summary and each night's dark window and Moon), each night's table and the
 * charts (from the rows CSV). Every number shown is the program's own, as it
 * printed it; nothing is recomputed here. */
"use strict";

var TreloxViews = (function () {
  var SVG_NS = "http://www.w3.org/2000/svg";
  // Okabe-Ito colours, told apart by colour-blind readers; each series also
  // has its own dash so that a grey print keeps them apart.
  var COLOURS = ["#0072B2", "#D55E00", "#009E73", "#CC79A7", "#E69F00", "#56B4E9"];
  var DASHES = ["", "8 4", "2 3", "10 3 2 3", "4 4", "1 5"];

  function el(tag, attrs, text) {
    var e = document.createElement(tag);
    for (var k in attrs || {}) e.setAttribute(k, attrs[k]);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function svgEl(tag, attrs, text) {
    var e = document.createElementNS(SVG_NS, tag);
    for (var k in attrs || {}) e.setAttribute(k, attrs[k]);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  /* The rows CSV as [{column: text}], with its column names. The program's
   * CSV quotes no field that holds a comma except names; a quoted field is
   * read as RFC 4180 says. */
  function parseCsv(text) {
    var rows = [];
    var field = "", row = [], quoted = false;
    for (var i = 0; i < text.length; i++) {
      var c = text[i];
      if (quoted) {
        if (c === '"') {
          if (text[i + 1] === '"') { field += '"'; i++; } else quoted = false;
        } else field += c;
      } else if (c === '"') quoted = true;
      else if (c === ",") { row.push(field); field = ""; }
      else if (c === "\n") { row.push(field); rows.push(row); row = []; field = ""; }
      else if (c !== "\r") field += c;
    }
    if (field !== "" || row.length) { row.push(field); rows.push(row); }
    var head = rows.shift() || [];
    return {columns: head, rows: rows.map(function (r) {
      var o = {};
      head.forEach(function (h, j) { o[h] = r[j]; });
      return o;
    })};
  }

  /* The text's campaign summary: [{night, window, total, streams: [{name,
   * pairs: [[pair, value]]}]}], nights in the text's order (best first). */
  function parseSummary(text) {
    var lines = text.split("\n");
    var start = lines.findIndex(function (l) { return /^Campaign summary/.test(l); });
    var nights = [];
    if (start < 0) return nights;
    for (var i = start + 1; i < lines.length; i++) {
      var l = lines[i];
      if (/^=+ Night/.test(l)) break;
      var n = /^  (\d{4}-\d\d-\d\d)  (.*): ([-\d.]+)$/.exec(l);
      if (n) {
        nights.push({night: n[1], window: n[2], total: n[3], streams: []});
        continue;
      }
      var s = /^ {6}(\S+)\s+(\d-\d\s.*)$/.exec(l);
      if (s && nights.length) {
        var pairs = [];
        var re = /(\d-\d)\s+([-\d.]+)/g, m;
        while ((m = re.exec(s[2]))) pairs.push([m[1], m[2]]);
        nights[nights.length - 1].streams.push({name: s[1], pairs: pairs});
      } else if (/^\s{2,}\S/.test(l) && nights.length && !s) {
        nights[nights.length - 1].note = (nights[nights.length - 1].note || "") + l.trim() + " ";
      }
    }
    return nights;
  }

  /* Each night's block of the text (from its "=== Night" line up to its
   * first stream table): the dark window, the Moon and the pointing. */
  function nightBlocks(text) {
    var blocks = {};
    var re = /^=+ Night (\d{4}-\d\d-\d\d) =+$/gm, m;
    var starts = [];
    while ((m = re.exec(text))) starts.push({night: m[1], at: m.index + m[0].length});
    starts.forEach(function (s, i) {
      var end = i + 1 < starts.length ? starts[i + 1].at : text.length;
      var body = text.slice(s.at, end).split("\n");
      var keep = [];
      for (var j = 0; j < body.length; j++) {
        if (keep.length && body[j].trim() === "") break;
        if (body[j].trim() !== "") keep.push(body[j]);
      }
      blocks[s.night] = keep.join("\n");
    });
    return blocks;
  }

  function renderSummary(root, text, names) {
    root.textContent = "";
    var nights = parseSummary(text);
    if (!nights.length) {
      root.appendChild(el("pre", {class: "text-output"}, text.split("\n").slice(0, 60).join("\n")));
      return;
    }
    var grand = nights.reduce(function (a, n) { return a + parseFloat(n.total); }, 0);
    root.appendChild(el("p", {class: "total", id: "summary-total"},
                        "Expected well-triangulated double-station meteors over the campaign: " +
                        grand.toFixed(2) + " (" + nights.length + " night" +
                        (nights.length === 1 ? "" : "s") + ")"));
    root.appendChild(el("p", {class: "hint"},
                        "Per night, the best first; per stream and station pair (1-2: the first and second station). " +
                        "Times are those of the campaign's clock."));
    nights.forEach(function (n) {
      var box = el("div", {class: "summary-night", "data-night": n.night});
      box.appendChild(el("h3", {}, n.night + ": " + n.total + " meteors expected"));
      box.appendChild(el("p", {}, n.window.replace(/\s+/g, " ")));
      if (n.note) box.appendChild(el("p", {class: "hint"}, n.note.trim()));
      if (n.streams.length) {
        var pairs = n.streams[0].pairs.map(function (p) { return p[0]; });
        var t = el("table");
        var cap = el("caption", {class: "name"}, "Expected meteors per stream and station pair");
        t.appendChild(cap);
        var hr = el("tr");
        hr.appendChild(el("th", {class: "name", scope: "col"}, "Stream"));
        pairs.forEach(function (p) {
          var ab = p.split("-");
          var th = el("th", {scope: "col"}, "Pair " + p);
          if (names[ab[0] - 1] && names[ab[1] - 1]) {
            th.appendChild(el("br"));
            th.appendChild(el("small", {}, names[ab[0] - 1] + "–" + names[ab[1] - 1]));
          }
          hr.appendChild(th);
        });
        t.appendChild(el("thead")).appendChild(hr);
        var tb = t.appendChild(el("tbody"));
        n.streams.forEach(function (s) {
          var tr = el("tr");
          tr.appendChild(el("th", {class: "name", scope: "row"}, s.name.replace(/_/g, " ")));
          s.pairs.forEach(function (p) { tr.appendChild(el("td", {"data-pair": p[0], "data-stream": s.name}, p[1])); });
          tb.appendChild(tr);
        });
        box.appendChild(t);
      }
      root.appendChild(box);
    });
  }

  /* Distinct values of a column, in the order of their first row. */
  function distinct(rows, col) {
    var seen = {}, out = [];
    rows.forEach(function (r) {
      if (!seen[r[col]]) { seen[r[col]] = true; out.push(r[col]); }
    });
    return out;
  }

  function fillSelect(select, values, labeller) {
    var keep = select.value;
    select.textContent = "";
    values.forEach(function (v) {
      select.appendChild(el("option", {value: v}, labeller ? labeller(v) : v));
    });
    if (values.indexOf(keep) >= 0) select.value = keep;
  }

  /* The clock time of a row: the local column's HH:MM where there is one
   * (with its offset), else the UT time. */
  function clock(r) {
    if (r.local) return r.local.slice(11, 16);
    return r.utc.slice(11, 16);
  }

  /* The rows of one night and stream grouped by time: [{utc, clock, rows by
   * pair}], and the pairs and stations in order. */
  function timeRows(rows, night, stream) {
    var sel = rows.filter(function (r) { return r.night === night && r.stream === stream; });
    var pairs = distinct(sel, "pair");
    var byTime = [], at = {};
    sel.forEach(function (r) {
      if (!at[r.utc]) {
        at[r.utc] = {utc: r.utc, clock: clock(r), local: r.local, row: r, pairs: {}};
        byTime.push(at[r.utc]);
      }
      at[r.utc].pairs[r.pair] = r;
    });
    var stations = [];
    pairs.forEach(function (p) {
      p.split("-").forEach(function (s) { if (stations.indexOf(s) < 0) stations.push(s); });
    });
    stations.sort();
    return {times: byTime, pairs: pairs, stations: stations};
  }

  /* A station's radiant altitude at a time, from the first pair holding it. */
  function radiantAlt(t, pairs, station) {
    for (var i = 0; i < pairs.length; i++) {
      var ab = pairs[i].split("-");
      var r = t.pairs[pairs[i]];
      if (!r) continue;
      if (ab[0] === station) return r.radiant_alt_a;
      if (ab[1] === station) return r.radiant_alt_b;
    }
    return "";
  }

  function renderNightTable(root, csv, night, stream, names) {
    root.textContent = "";
    var g = timeRows(csv.rows, night, stream);
    if (!g.times.length) {
      root.appendChild(el("p", {class: "empty"}, "No rows for this stream on this night."));
      return;
    }
    var zone = g.times[0].local ? "local time" : "UT";
    var t = el("table", {id: "night-rows"});
    t.appendChild(el("caption", {class: "visually-hidden"}, stream + " on the night of " + night));
    var h1 = el("tr"), h2 = el("tr");
    h1.appendChild(el("th", {rowspan: 2, scope: "col"}, "Time (" + zone + ")"));
    h1.appendChild(el("th", {colspan: g.stations.length, scope: "colgroup"}, "Radiant altitude (deg)"));
    g.stations.forEach(function (s) { h2.appendChild(el("th", {scope: "col"}, names[s - 1] || s)); });
    g.pairs.forEach(function (p) {
      h1.appendChild(el("th", {colspan: 3, scope: "colgroup"}, "Pair " + p));
      h2.appendChild(el("th", {scope: "col"}, "angle (deg)"));
      h2.appendChild(el("th", {scope: "col"}, "flags"));
      h2.appendChild(el("th", {scope: "col"}, "expected (meteors)"));
    });
    var head = t.appendChild(el("thead"));
    head.appendChild(h1);
    head.appendChild(h2);
    var tb = t.appendChild(el("tbody"));
    g.times.forEach(function (tr0) {
      var tr = el("tr");
      var first = tr0.pairs[g.pairs[0]];
      if (first && first.flags.indexOf("D") >= 0) tr.className = "dark-row";
      tr.appendChild(el("td", {title: tr0.utc}, tr0.clock));
      g.stations.forEach(function (s) { tr.appendChild(el("td", {}, radiantAlt(tr0, g.pairs, s))); });
      g.pairs.forEach(function (p) {
        var r = tr0.pairs[p] || {};
        tr.appendChild(el("td", {}, r.angle || ""));
        tr.appendChild(el("td", {class: "name"}, r.flags || ""));
        tr.appendChild(el("td", {}, r.expected || ""));
      });
      tb.appendChild(tr);
    });
    root.appendChild(el("p", {class: "hint"},
                        "Flags: D dark at both stations, L radiant low, R a line of sight near the radiant, M Moon up. " +
                        "Shaded rows are dark. Expected: meteors in the row's step."));
    root.appendChild(t);
  }

  /* A line chart as inline SVG: series [{name, values: [number|null]}] over
   * the times of g, y from lo to hi; null leaves a gap. */
  function lineChart(title, yLabel, g, series, lo, hi) {
    var W = 820, H = 300, L = 56, R = 16, T = 28, B = 46;
    var svg = svgEl("svg", {viewBox: "0 0 " + W + " " + H, class: "chart", role: "img",
                            "aria-label": title});
    svg.appendChild(svgEl("title", {}, title));
    var n = g.times.length;
    var t0 = Date.parse(g.times[0].utc), t1 = Date.parse(g.times[n - 1].utc);
    if (t1 === t0) t1 = t0 + 3600000;
    function x(i) { return L + (Date.parse(g.times[i].utc) - t0) / (t1 - t0) * (W - L - R); }
    function y(v) { return T + (hi - v) / (hi - lo) * (H - T - B); }
    svg.appendChild(svgEl("text", {x: L, y: 18, "font-weight": "bold"}, title));
    var grid = svg.appendChild(svgEl("g", {class: "grid"}));
    var axis = svg.appendChild(svgEl("g", {class: "axis"}));
    var stepY = (hi - lo) / 6;
    var nice = [0.01, 0.02, 0.05, 0.1, 0.2, 0.25, 0.5, 1, 2, 2.5, 5, 10, 15, 20, 25, 50, 100, 200, 500, 1000];
    for (var k = 0; k < nice.length; k++) if (nice[k] >= stepY) { stepY = nice[k]; break; }
    for (var v = Math.ceil(lo / stepY) * stepY; v <= hi + 1e-9; v += stepY) {
      grid.appendChild(svgEl("line", {x1: L, x2: W - R, y1: y(v), y2: y(v)}));
      axis.appendChild(svgEl("text", {x: L - 6, y: y(v) + 4, "text-anchor": "end"},
                             String(Math.round(v * 1000) / 1000)));
    }
    g.times.forEach(function (t, i) {
      if (t.utc.slice(14, 16) !== "00") return;
      grid.appendChild(svgEl("line", {x1: x(i), x2: x(i), y1: T, y2: H - B}));
      axis.appendChild(svgEl("text", {x: x(i), y: H - B + 16, "text-anchor": "middle"}, t.clock.slice(0, 2) + "h"));
    });
    axis.appendChild(svgEl("line", {x1: L, x2: W - R, y1: H - B, y2: H - B}));
    axis.appendChild(svgEl("line", {x1: L, x2: L, y1: T, y2: H - B}));
    axis.appendChild(svgEl("text", {x: (L + W - R) / 2, y: H - 8, "text-anchor": "middle"},
                           "time (" + (g.times[0].local ? "local clock" : "UT") + ")"));
    axis.appendChild(svgEl("text", {x: 14, y: (T + H - B) / 2, "text-anchor": "middle",
                                    transform: "rotate(-90 14 " + (T + H - B) / 2 + ")"}, yLabel));
    series.forEach(function (s, j) {
      var d = "", open = false;
      s.values.forEach(function (v, i) {
        if (v === null || v === "" || isNaN(+v)) { open = false; return; }
        var yy = y(Math.max(lo, Math.min(hi, +v)));
        d += (open ? "L" : "M") + x(i).toFixed(1) + "," + yy.toFixed(1);
        open = true;
      });
      svg.appendChild(svgEl("path", {d: d, fill: "none", stroke: COLOURS[j % COLOURS.length],
                                     "stroke-width": 2.2, "stroke-dasharray": DASHES[j % DASHES.length]}));
      var lx = L + 10 + j * 150, ly = T + 6;
      svg.appendChild(svgEl("line", {x1: lx, x2: lx + 28, y1: ly, y2: ly, stroke: COLOURS[j % COLOURS.length],
                                     "stroke-width": 2.5, "stroke-dasharray": DASHES[j % DASHES.length]}));
      svg.appendChild(svgEl("text", {x: lx + 33, y: ly + 4}, s.name));
    });
    return svg;
  }

  function renderCharts(root, csv, night, stream, names, stepMin) {
    root.textContent = "";
    var g = timeRows(csv.rows, night, stream);
    if (!g.times.length) {
      root.appendChild(el("p", {class: "empty"}, "No rows for this stream on this night."));
      return;
    }
    var label = stream.replace(/_/g, " ") + ", night of " + night;
    if (stream !== "Sporadic") {
      root.appendChild(lineChart("Convergence angle per pair, " + label, "angle (deg)", g,
        g.pairs.map(function (p) {
          return {name: "pair " + p, values: g.times.map(function (t) { return t.pairs[p] ? t.pairs[p].angle : null; })};
        }), 0, 90));
      root.appendChild(lineChart("Radiant altitude per station, " + label, "altitude (deg)", g,
        g.stations.map(function (s) {
          return {name: names[s - 1] || "station " + s, values: g.times.map(function (t) {
            var v = radiantAlt(t, g.pairs, s);
            return v === "" || +v < 0 ? null : v;
          })};
        }), 0, 90));
    }
    var perHour = 60 / stepMin;
    var max = 0;
    var series = g.pairs.map(function (p) {
      return {name: "pair " + p, values: g.times.map(function (t) {
        if (!t.pairs[p] || t.pairs[p].expected === "") return null;
        var v = +t.pairs[p].expected * perHour;
        max = Math.max(max, v);
        return v;
      })};
    });
    root.appendChild(lineChart("Expected meteors per hour per pair, " + label, "meteors per hour", g,
                               series, 0, max > 0 ? max * 1.1 : 1));
  }

  return {parseCsv: parseCsv, parseSummary: parseSummary, nightBlocks: nightBlocks,
          renderSummary: renderSummary, renderNightTable: renderNightTable,
          renderCharts: renderCharts, distinct: distinct, fillSelect: fillSelect,
          el: el, svgEl: svgEl, COLOURS: COLOURS, DASHES: DASHES};
})();
