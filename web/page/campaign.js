/* The campaign file on the page: read a campaign's TOML into the form's
 * record, write the record back as the TOML the programs read, and carry it
 * in a link. The programs do every check; this file only moves values, kept
 * as the text the user typed so that a value reaches the programs as given.
 *
 * The record: {top: {key: text}, aim: {key: text}, options: {key: text},
 * stations: [{key: text}], extra: {top: [line], aim: [line], options: [line],
 * station: [[line]], tail: [line]}} where extra keeps lines the form has no
 * field for, so that the programs see (and judge) them as written. */
"use strict";

var TreloxCampaign = (function () {
  // The keys the form has a field for, in the order they are written.
  var TOP_KEYS = ["start", "end", "time_zone"];
  var AIM_KEYS = ["lat", "lon", "height_km"];
  var STATION_KEYS = ["name", "lat", "lon", "height_m", "fov_deg", "fov_width_deg",
                      "fov_height_deg", "rotation_deg", "star_lm", "frame_rate", "pixels"];
  var OPTION_KEYS = ["step", "sun", "min_radiant", "min_angle", "refraction", "fov",
                     "star_lm", "frame_rate", "pixels", "extinction", "efficiency",
                     "sporadic_hr"];
  // Keys whose value is TOML text (strings are quoted when written).
  var TEXT_KEYS = {name: true, time_zone: true};
  // Keys that take an angle text ("51 30 0 N") or a number.
  var ANGLE_KEYS = {lat: true, lon: true};
  var DATE_KEYS = {start: true, end: true};

  function emptyRecord() {
    return {top: {}, aim: {}, options: {}, stations: [],
            extra: {top: [], aim: [], options: [], station: [], tail: []}};
  }

  /* Strip a comment that starts outside a string from one TOML line. */
  function stripComment(line) {
    var quote = null;
    for (var i = 0; i < line.length; i++) {
      var c = line[i];
      if (quote) {
        if (c === "\\" && quote === '"') i++;
        else if (c === quote) quote = null;
      } else if (c === '"' || c === "'") {
        quote = c;
      } else if (c === "#") {
        return line.slice(0, i);
      }
    }
    return line;
  }

  /* The value of a TOML string or bare value as the form shows it: a basic
   * string unescaped, a literal string as it stands, anything else as typed. */
  function valueText(raw) {
    var v = raw.trim();
    if (v.length >= 2 && v[0] === '"' && v[v.length - 1] === '"') {
      try {
        return JSON.parse(v.replace(/\\U([0-9a-fA-F]{8})/g, function (m, h) {
          return String.fromCodePoint(parseInt(h, 16));
        }).replace(/\\e/g, "\\u001b"));
      } catch (e) {
        return v.slice(1, -1);
      }
    }
    if (v.length >= 2 && v[0] === "'" && v[v.length - 1] === "'") return v.slice(1, -1);
    return v;
  }

  /* Read campaign text into a record. Lines the form has no field for are
   * kept as written in the record's extra lines of their table. */
  function read(text) {
    var rec = emptyRecord();
    var lines = text.replace(/\r\n/g, "\n").split("\n");
    var table = "top";
    var station = null;
    for (var n = 0; n < lines.length; n++) {
      var line = lines[n];
      var body = stripComment(line).trim();
      if (body === "") continue;
      var head = /^\[\[\s*station\s*\]\]$/.exec(body);
      if (head) {
        station = {};
        rec.stations.push(station);
        rec.extra.station.push([]);
        table = "station";
        continue;
      }
      var tab = /^\[\s*([A-Za-z0-9_]+)\s*\]$/.exec(body);
      if (tab && (tab[1] === "aim" || tab[1] === "options")) {
        table = tab[1];
        continue;
      }
      if (/^\[/.test(body)) {
        table = "tail";
        rec.extra.tail.push(line);
        continue;
      }
      var kv = /^([A-Za-z0-9_-]+)\s*=\s*(.*)$/.exec(body);
      var keys = {top: TOP_KEYS, aim: AIM_KEYS, options: OPTION_KEYS,
                  station: STATION_KEYS, tail: []}[table];
      if (kv && keys.indexOf(kv[1]) >= 0) {
        var into = table === "station" ? station : rec[table];
        into[kv[1]] = valueText(kv[2]);
      } else if (table === "station") {
        rec.extra.station[rec.extra.station.length - 1].push(line);
      } else {
        rec.extra[table].push(line);
      }
    }
    return rec;
  }

  /* A value as TOML: text keys quoted; angles bare when a plain number,
   * quoted otherwise; dates and numbers as typed. */
  function tomlValue(key, text) {
    if (TEXT_KEYS[key]) return JSON.stringify(text);
    var t = text.trim();
    if (ANGLE_KEYS[key]) {
      return /^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(t) ? t : JSON.stringify(t);
    }
    if (DATE_KEYS[key] && !/^\d{4}-\d\d-\d\d$/.test(t)) return JSON.stringify(t);
    return t;
  }

  /* Write a record as campaign text. Returns {text, fields} where fields[n]
   * names the form field written on line n + 1 (or a table's first field on
   * its header line), so that a program's message at a line finds its field. */
  function write(rec) {
    var out = [];
    var fields = [];
    function put(line, field) {
      out.push(line);
      fields.push(field || null);
    }
    function putKeys(keys, values, prefix) {
      keys.forEach(function (k) {
        var v = values[k];
        if (v === undefined || v === null || String(v).trim() === "") return;
        put(k + " = " + tomlValue(k, String(v)), prefix + k);
      });
    }
    put("# trelox-sky campaign file, written by the trelox planner page.", null);
    putKeys(TOP_KEYS, rec.top, "");
    rec.extra.top.forEach(function (l) { put(l, null); });
    put("", null);
    put("[aim]", "aim.lat");
    putKeys(AIM_KEYS, rec.aim, "aim.");
    rec.extra.aim.forEach(function (l) { put(l, "aim.lat"); });
    rec.stations.forEach(function (st, i) {
      var prefix = "station" + (i + 1) + ".";
      put("", null);
      put("[[station]]", prefix + "name");
      putKeys(STATION_KEYS, st, prefix);
      (rec.extra.station[i] || []).forEach(function (l) { put(l, prefix + "name"); });
    });
    put("", null);
    put("[options]", "options.step");
    putKeys(OPTION_KEYS, rec.options, "options.");
    rec.extra.options.forEach(function (l) { put(l, "options.step"); });
    if (rec.extra.tail.length) {
      put("", null);
      rec.extra.tail.forEach(function (l) { put(l, null); });
    }
    return {text: out.join("\n") + "\n", fields: fields};
  }

  /* A program's refusal "trelox-sky: file:line:column: message" split into
   * {line, column, message}; line is 0 when the message names no line. */
  function parseMessage(stderr) {
    var lines = String(stderr).split("\n").filter(function (l) {
      return l.trim() !== "" && !/: warning: /.test(l);
    });
    var first = lines.length ? lines[0] : String(stderr).trim();
    var m = /^[a-z-]+: [^:\n]*:(\d+):(\d+): (.*)$/.exec(first);
    if (m) return {line: +m[1], column: +m[2], message: m[3]};
    m = /^[a-z-]+: [^:\n]*:(\d+): (.*)$/.exec(first);
    if (m) return {line: +m[1], column: 0, message: m[2]};
    return {line: 0, column: 0, message: first.replace(/^[a-z-]+: /, "")};
  }

  function toBase64Url(bytes) {
    var s = "";
    for (var i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
    return btoa(s).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  function fromBase64Url(text) {
    var s = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
    var bytes = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
    return bytes;
  }

  async function pipe(bytes, stream) {
    var blob = new Blob([bytes]).stream().pipeThrough(stream);
    return new Uint8Array(await new Response(blob).arrayBuffer());
  }

  /* The link fragment that carries campaign text: "c=" and the text's UTF-8
   * bytes compressed with raw deflate, in base64url (RFC 4648 section 5). */
  async function toLink(text) {
    var bytes = new TextEncoder().encode(text);
    return "c=" + toBase64Url(await pipe(bytes, new CompressionStream("deflate-raw")));
  }

  /* The campaign text a "c=" fragment carries (without its "c="). */
  async function fromLink(payload) {
    var bytes = await pipe(fromBase64Url(payload), new DecompressionStream("deflate-raw"));
    return new TextDecoder().decode(bytes);
  }

  return {read: read, write: write, parseMessage: parseMessage, toLink: toLink,
          fromLink: fromLink, emptyRecord: emptyRecord, STATION_KEYS: STATION_KEYS,
          OPTION_KEYS: OPTION_KEYS};
})();
