/* The maps: the campaign's stations, aiming point, lines of sight, fields
 * and common areas at the aiming height (from trelox-sky's stations.geojson)
 * over Natural Earth's coastlines and borders, with stations and the aiming
 * point that can be dragged or moved with the keyboard; and trelox-aim's
 * heat map of expected meteors with its best point. Both in an azimuthal
 * equidistant projection around the aiming point's ground point (d3-geo),
 * so distances from it are true. */
"use strict";

var TreloxMap = (function () {
  var W = 820, H = 620;
  var KM_PER_DEG = 111.32; // one degree of latitude, km (for the arrow keys)

  var world = null;
  function worldLines() {
    if (world || typeof TRELOX_WORLD === "undefined" || typeof topojson === "undefined") return world;
    var o = TRELOX_WORLD.objects.countries;
    world = {
      coast: topojson.mesh(TRELOX_WORLD, o, function (a, b) { return a === b; }),
      border: topojson.mesh(TRELOX_WORLD, o, function (a, b) { return a !== b; })
    };
    return world;
  }

  /* Angle text of the form ("51 30 0 N", "-0 19 41", "5.5") as decimal
   * degrees for drawing only, or NaN; the programs read the real value. */
  function angleDeg(text) {
    var t = String(text || "").trim();
    if (t === "") return NaN;
    var m = /^([-+]?)\s*(\d+(?:\.\d*)?)(?:\s+(\d+(?:\.\d*)?))?(?:\s+(\d+(?:\.\d*)?))?\s*([NSEWnsew]?)$/.exec(t);
    if (!m) return +t;
    var v = +m[2] + (m[3] ? +m[3] / 60 : 0) + (m[4] ? +m[4] / 3600 : 0);
    if (m[1] === "-" || /[SWsw]/.test(m[5])) v = -v;
    return v;
  }

  /* A GeoJSON polygon feature as d3-geo reads it. RFC 7946 winds an outer
   * ring counterclockwise; d3-geo takes rings as spherical polygons whose
   * inside lies to the right (clockwise), so a counterclockwise ring reads
   * as the whole sphere but that area. A polygon covering more than half the
   * sphere is turned round; the programs' polygons are all small. */
  function rewind(f) {
    var g = f.geometry;
    if (!g || (g.type !== "Polygon" && g.type !== "MultiPolygon") || d3.geoArea(f) <= 2 * Math.PI) return f;
    var flip = function (rings) { return rings.map(function (r) { return r.slice().reverse(); }); };
    var coords = g.type === "Polygon" ? flip(g.coordinates) : g.coordinates.map(flip);
    return {type: "Feature", properties: f.properties, geometry: {type: g.type, coordinates: coords}};
  }

  function svg(tag, attrs, text) { return TreloxViews.svgEl(tag, attrs, text); }

  function projectionFor(centre, features) {
    var p = d3.geoAzimuthalEquidistant().rotate([-centre[0], -centre[1]]).clipAngle(40);
    p.fitExtent([[30, 30], [W - 30, H - 30]], {type: "FeatureCollection", features: features});
    return p;
  }

  function pointFeature(lon, lat) {
    return {type: "Feature", geometry: {type: "Point", coordinates: [lon, lat]}, properties: {}};
  }

  function drawBase(root, path) {
    var lines = worldLines();
    root.appendChild(svg("rect", {x: 0, y: 0, width: W, height: H, fill: "#fff"}));
    root.appendChild(svg("path", {d: path(d3.geoGraticule10()), fill: "none", stroke: "#e4e4e4",
                                  "stroke-width": 0.7}));
    if (lines) {
      root.appendChild(svg("path", {d: path(lines.coast), fill: "none", stroke: "#333",
                                    "stroke-width": 1.2, class: "coast"}));
      root.appendChild(svg("path", {d: path(lines.border), fill: "none", stroke: "#555",
                                    "stroke-width": 1, "stroke-dasharray": "5 3", class: "border"}));
    }
  }

  /* A 100 km scale bar in the bottom left corner. */
  function drawScale(root, projection) {
    var c = projection.invert([60, H - 30]);
    var a = projection([c[0], c[1]]);
    var b = projection([c[0] + 100 / (KM_PER_DEG * Math.cos(c[1] * Math.PI / 180)), c[1]]);
    if (!a || !b) return;
    root.appendChild(svg("line", {x1: a[0], y1: a[1], x2: b[0], y2: b[1], stroke: "#000", "stroke-width": 3}));
    root.appendChild(svg("text", {x: a[0], y: a[1] - 6, "font-size": 12}, "100 km"));
  }

  /* The campaign map in container from the form's record and the run's
   * stations.geojson (or null). onMove(which, lon, lat) is called when the
   * user moves a station (which = its index) or the aiming point ("aim"). */
  function renderCampaign(container, legend, record, geojson, onMove) {
    container.textContent = "";
    legend.textContent = "";
    var aim = [angleDeg(record.aim.lon), angleDeg(record.aim.lat)];
    var stations = record.stations.map(function (s) { return [angleDeg(s.lon), angleDeg(s.lat)]; });
    var placed = stations.filter(function (p) { return isFinite(p[0]) && isFinite(p[1]); });
    if (!isFinite(aim[0]) || !isFinite(aim[1])) {
      if (!placed.length) {
        container.appendChild(TreloxViews.el("p", {class: "empty"}, "Give the aiming point's latitude and longitude to see the map."));
        return;
      }
      aim = placed[0];
    }
    var frame = [pointFeature(aim[0], aim[1])];
    placed.forEach(function (p) { frame.push(pointFeature(p[0], p[1])); });
    var layers = geojson ? geojson.features.filter(function (f) {
      return f.properties && f.properties.kind !== "coastline" && f.properties.kind !== "border";
    }).map(rewind) : [];
    layers.forEach(function (f) { if (f.geometry && f.geometry.type !== "Point") frame.push(f); });
    // A margin round the stations: a circle about the aiming point's ground
    // point a third wider than the farthest station, at least half a degree.
    var far = 0;
    placed.forEach(function (p) { far = Math.max(far, d3.geoDistance(aim, p) * 180 / Math.PI); });
    frame.push({type: "Feature", properties: {}, geometry: d3.geoCircle().center(aim).radius(Math.max(0.5, 1.35 * far))()});
    var projection = projectionFor(aim, frame);
    var path = d3.geoPath(projection);
    var root = svg("svg", {viewBox: "0 0 " + W + " " + H, role: "group", id: "map-svg",
                           "aria-label": "Map of the stations and the aiming point"});
    drawBase(root, path);
    var colours = TreloxViews.COLOURS;
    // The run's layers: common areas, fields, lines of sight (stale ones are
    // dimmed by the caller marking the page stale).
    var names = record.stations.map(function (s) { return s.name; });
    layers.forEach(function (f) {
      var k = f.properties.kind || "";
      var i = names.indexOf(f.properties.name);
      var col = colours[(i >= 0 ? i : 0) % colours.length];
      if (/common/.test(k)) {
        root.appendChild(svg("path", {d: path(f), fill: "#777", "fill-opacity": 0.18, stroke: "#000",
                                      "stroke-width": 1.5, "stroke-dasharray": "1 3", class: "common-area"}));
      } else if (k === "field of view") {
        root.appendChild(svg("path", {d: path(f), fill: col, "fill-opacity": 0.08, stroke: col,
                                      "stroke-width": 1.8, "stroke-dasharray": TreloxViews.DASHES[i % 6] || "",
                                      class: "field"}));
      } else if (k === "line of sight") {
        root.appendChild(svg("path", {d: path(f), fill: "none", stroke: col, "stroke-width": 2, class: "sight"}));
      }
    });
    // Without the run's layers (an engine that writes no stations.geojson,
    // or positions changed since the run), each station's line toward the
    // aiming point's ground point.
    var drawnSight = layers.some(function (f) { return f.properties.kind === "line of sight"; });
    if (!drawnSight) {
      stations.forEach(function (p, i) {
        if (!isFinite(p[0]) || !isFinite(p[1])) return;
        root.appendChild(svg("path", {d: path({type: "LineString", coordinates: [p, aim]}), fill: "none",
                                      stroke: colours[i % colours.length], "stroke-width": 1.5,
                                      "stroke-dasharray": "6 4", class: "toward-aim"}));
      });
    }
    // Markers the user can move.
    function marker(which, lonlat, label, colour, isAim) {
      var xy = projection(lonlat);
      if (!xy) return;
      var g = svg("g", {class: "marker", tabindex: 0, role: "button", "data-which": String(which),
                        transform: "translate(" + xy[0].toFixed(1) + "," + xy[1].toFixed(1) + ")",
                        "aria-label": label + ": drag or use the arrow keys to move"});
      if (isAim) {
        g.appendChild(svg("path", {d: "M-11,0H11M0,-11V11", stroke: "#000", "stroke-width": 4}));
        g.appendChild(svg("circle", {r: 14, fill: "transparent", stroke: "none"}));
      } else {
        g.appendChild(svg("circle", {r: 8, fill: colour, stroke: "#000", "stroke-width": 2}));
      }
      g.appendChild(svg("text", {x: 12, y: -10, "font-size": 14, "font-weight": "bold",
                                 stroke: "#fff", "stroke-width": 3, "paint-order": "stroke"}, label));
      var current = lonlat.slice();
      function moveTo(ll) {
        var p = projection(ll);
        if (!p) return;
        current = ll;
        g.setAttribute("transform", "translate(" + p[0].toFixed(1) + "," + p[1].toFixed(1) + ")");
        onMove(which, ll[0], ll[1]);
      }
      g.addEventListener("pointerdown", function (ev) {
        ev.preventDefault();
        g.setPointerCapture(ev.pointerId);
        g.focus();
        function move(e) {
          var box = root.getBoundingClientRect();
          var sx = (e.clientX - box.left) * W / box.width, sy = (e.clientY - box.top) * H / box.height;
          var ll = projection.invert([sx, sy]);
          if (ll) moveTo(ll);
        }
        function up() {
          g.removeEventListener("pointermove", move);
          g.removeEventListener("pointerup", up);
          g.removeEventListener("pointercancel", up);
        }
        g.addEventListener("pointermove", move);
        g.addEventListener("pointerup", up);
        g.addEventListener("pointercancel", up);
      });
      g.addEventListener("keydown", function (ev) {
        var km = ev.shiftKey ? 10 : 1;
        var dLat = km / KM_PER_DEG, dLon = km / (KM_PER_DEG * Math.cos(current[1] * Math.PI / 180));
        var d = {ArrowUp: [0, dLat], ArrowDown: [0, -dLat], ArrowLeft: [-dLon, 0], ArrowRight: [dLon, 0]}[ev.key];
        if (!d) return;
        ev.preventDefault();
        moveTo([current[0] + d[0], current[1] + d[1]]);
      });
      root.appendChild(g);
    }
    stations.forEach(function (p, i) {
      if (isFinite(p[0]) && isFinite(p[1])) {
        marker(i, p, record.stations[i].name || "Station " + (i + 1), colours[i % colours.length], false);
      }
    });
    if (isFinite(angleDeg(record.aim.lon)) && isFinite(angleDeg(record.aim.lat))) {
      marker("aim", aim, "Aiming point", "#000", true);
    }
    drawScale(root, projection);
    container.appendChild(root);
    var items = [["line", "#333", "", "coastline"], ["line", "#555", "5 3", "border"]];
    if (!drawnSight) items.push(["line", colours[0], "6 4", "toward the aiming point"]);
    if (layers.length) {
      items.push(["line", colours[0], "", "line of sight"], ["area", colours[0], "", "field of view at the aiming height"]);
      if (layers.some(function (f) { return /common/.test(f.properties.kind); })) {
        items.push(["area", "#777", "1 3", "pairs' common area"]);
      }
    }
    items.forEach(function (it) { legend.appendChild(legendItem(it)); });
  }

  function legendItem(it) {
    var span = TreloxViews.el("span");
    if (it[0] !== "text") {
      var s = svg("svg", {width: 30, height: 14, "aria-hidden": "true"});
      if (it[0] === "line") {
        s.appendChild(svg("line", {x1: 0, x2: 30, y1: 7, y2: 7, stroke: it[1], "stroke-width": 2, "stroke-dasharray": it[2]}));
      } else {
        s.appendChild(svg("rect", {x: 1, y: 1, width: 28, height: 12, fill: it[1], "fill-opacity": 0.2, stroke: it[1],
                                   "stroke-dasharray": it[2]}));
      }
      span.appendChild(s);
    }
    span.appendChild(document.createTextNode(" " + it[3]));
    return span;
  }

  /* Viridis at t in 0..1 (a few of its published stops, interpolated): its
   * lightness rises steadily, so the order survives a grey print. */
  var VIRIDIS = [[68, 1, 84], [59, 82, 139], [33, 145, 140], [94, 201, 98], [253, 231, 37]];
  function viridis(t) {
    t = Math.max(0, Math.min(1, t)) * (VIRIDIS.length - 1);
    var i = Math.min(VIRIDIS.length - 2, Math.floor(t)), f = t - i;
    var c = VIRIDIS[i].map(function (v, k) { return Math.round(v + (VIRIDIS[i + 1][k] - v) * f); });
    return "rgb(" + c.join(",") + ")";
  }

  /* trelox-aim's heat map: the grid's cells coloured by expected meteors
   * (linear from the lowest to the highest cell), the stations, the given
   * and the best point. */
  function renderHeat(container, legend, record, grid) {
    container.textContent = "";
    legend.textContent = "";
    var cells = grid.features.filter(function (f) { return f.properties.kind === "cell"; }).map(rewind);
    var best = grid.features.find(function (f) { return f.properties.kind === "best aiming point"; });
    var given = grid.features.find(function (f) { return f.properties.kind === "given aiming point"; });
    var lo = Infinity, hi = -Infinity;
    cells.forEach(function (c) { lo = Math.min(lo, c.properties.expected); hi = Math.max(hi, c.properties.expected); });
    var stations = record.stations.map(function (s) { return [angleDeg(s.lon), angleDeg(s.lat)]; });
    var frame = cells.slice();
    stations.forEach(function (p) { if (isFinite(p[0])) frame.push(pointFeature(p[0], p[1])); });
    var centre = best ? best.geometry.coordinates : [angleDeg(record.aim.lon), angleDeg(record.aim.lat)];
    var projection = projectionFor(centre, frame);
    var path = d3.geoPath(projection);
    var root = svg("svg", {viewBox: "0 0 " + W + " " + H, role: "img", id: "heat-svg",
                           "aria-label": "Heat map of the expected meteors per aiming point"});
    root.appendChild(svg("rect", {x: 0, y: 0, width: W, height: H, fill: "#fff"}));
    cells.forEach(function (c) {
      var t = hi > lo ? (c.properties.expected - lo) / (hi - lo) : 1;
      var p = svg("path", {d: path(c), fill: viridis(t), stroke: "none", class: "cell"});
      p.appendChild(svg("title", {}, c.properties.lat.toFixed(3) + ", " + c.properties.lon.toFixed(3) +
                                      ": " + c.properties.expected + " meteors"));
      root.appendChild(p);
    });
    var lines = worldLines();
    if (lines) {
      [["coast", ""], ["border", "5 3"]].forEach(function (k) {
        root.appendChild(svg("path", {d: path(lines[k[0]]), fill: "none", stroke: "#fff", "stroke-width": 3}));
        root.appendChild(svg("path", {d: path(lines[k[0]]), fill: "none", stroke: "#333", "stroke-width": 1.2,
                                      "stroke-dasharray": k[1]}));
      });
    }
    stations.forEach(function (p, i) {
      var xy = isFinite(p[0]) ? projection(p) : null;
      if (!xy) return;
      root.appendChild(svg("circle", {cx: xy[0], cy: xy[1], r: 7, fill: TreloxViews.COLOURS[i % 6], stroke: "#000", "stroke-width": 2}));
      root.appendChild(svg("text", {x: xy[0] + 10, y: xy[1] - 8, "font-size": 14, "font-weight": "bold",
                                    stroke: "#fff", "stroke-width": 3, "paint-order": "stroke"},
                           record.stations[i].name || "Station " + (i + 1)));
    });
    function point(f, label, shape) {
      if (!f) return;
      var xy = projection(f.geometry.coordinates);
      if (!xy) return;
      root.appendChild(svg("path", {d: shape, transform: "translate(" + xy[0] + "," + xy[1] + ")",
                                    fill: "#fff", stroke: "#000", "stroke-width": 2.5}));
      root.appendChild(svg("text", {x: xy[0] + 14, y: xy[1] + 18, "font-size": 14, "font-weight": "bold",
                                    stroke: "#fff", "stroke-width": 3, "paint-order": "stroke"}, label));
    }
    point(given, "given", "M-8,-8L8,8M-8,8L8,-8");
    point(best, "best", "M0,-12L3,-4L12,-4L5,2L8,11L0,5L-8,11L-5,2L-12,-4L-3,-4Z");
    container.appendChild(root);
    var scale = svg("svg", {width: 220, height: 30, "aria-hidden": "true"});
    for (var i = 0; i < 20; i++) {
      scale.appendChild(svg("rect", {x: 10 + i * 10, y: 2, width: 10, height: 12, fill: viridis(i / 19)}));
    }
    scale.appendChild(svg("text", {x: 10, y: 27, "font-size": 11}, lo.toFixed(1)));
    scale.appendChild(svg("text", {x: 210, y: 27, "font-size": 11, "text-anchor": "end"}, hi.toFixed(1)));
    var span = TreloxViews.el("span");
    span.appendChild(scale);
    span.appendChild(document.createTextNode(" expected meteors over the campaign at each aiming point (darker: fewer)"));
    legend.appendChild(span);
  }

  return {renderCampaign: renderCampaign, renderHeat: renderHeat, angleDeg: angleDeg};
})();
