'use strict';
// The overview's table, map and selection.  The rows are data (in the
// element #data: tables of texts and the rows' fields packed as numbers)
// and reach the page only as text nodes and attribute values: nothing here
// parses markup.  The table shows only the rows in
// view, so a survey of any size keeps the page quick; sorting and
// filtering work on an index of row numbers.
(function () {
  var SVG = 'http://www.w3.org/2000/svg';
  var dataElement = document.getElementById('data');
  var data = JSON.parse(dataElement.textContent);
  // Once parsed, the data's text and the rows shown without scripts are
  // only weight: megabytes of text that every layout of the page walks.
  dataElement.remove();
  var noScript = document.querySelector('noscript');
  if (noScript) noScript.remove();
  var makers = data.makers;
  var table = data.table, count = table.count;
  var ssids = table.ssids, channelLists = table.channels;
  var securityNames = table.securities;
  // The rows' fields, each a typed array by row (NaN or -1: none).
  var KIND = 0, SSID = 1, MAC = 2, MAKER = 3, SNR = 4, SEEN = 5, LAT = 6,
      LON = 7, PAGE = 8, CHANNELS = 9, LAST = 10, INPUT = 11, DAY = 12,
      SECURITY = 13;
  var FIELDS = 14;
  var packed = typeof Uint8Array.fromBase64 === 'function'
      ? Uint8Array.fromBase64(table.packed) : (function (text) {
        var binary = atob(text), bytes = new Uint8Array(binary.length);
        for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
        return bytes;
      })(table.packed);
  table.packed = null;
  var stride = 0, offsets = [];
  for (var f = 0; f < FIELDS; ++f) { offsets.push(stride); stride += table.widths[f]; }
  // Field f of every row into `out`; `none` where a row has none.
  function unpack(f, out, none) {
    var width = table.widths[f], low = table.lows[f] - 1, at = offsets[f];
    for (var r = 0; r < count; ++r, at += stride) {
      var value = 0, scale = 1;
      for (var b = 0; b < width; ++b, scale *= 256) value += packed[at + b] * scale;
      out[r] = value === 0 ? none : value + low;
    }
    return out;
  }
  var kinds = unpack(KIND, new Uint8Array(count), 0);
  var ssidIndex = unpack(SSID, new Uint32Array(count), 0);
  var macs = unpack(MAC, new Float64Array(count), NaN);
  var makerIndex = unpack(MAKER, new Int32Array(count), -1);
  var snrs = unpack(SNR, new Int32Array(count), 0);
  var seens = unpack(SEEN, new Float64Array(count), NaN);
  // Degrees, from units of 1e-7 degree.
  var lats = unpack(LAT, new Float64Array(count), NaN);
  var lons = unpack(LON, new Float64Array(count), NaN);
  for (var d = 0; d < count; ++d) { lats[d] /= 1e7; lons[d] /= 1e7; }
  var pages = unpack(PAGE, new Int32Array(count), 0);
  var channelIndex = unpack(CHANNELS, new Uint32Array(count), 0);
  var lasts = unpack(LAST, new Float64Array(count), NaN);
  var inputs = unpack(INPUT, new Int32Array(count), -1);
  var days = unpack(DAY, new Float64Array(count), NaN);
  var securityIndex = unpack(SECURITY, new Int32Array(count), -1);
  packed = null;
  // The texts no number gives: MACs not in the usual form, times without
  // a date.
  var macTexts = new Map(), seenTexts = new Map();
  for (var t = 0; t + 2 < table.texts.length; t += 3) {
    (table.texts[t + 1] === MAC ? macTexts : seenTexts).set(
        table.texts[t], table.texts[t + 2]);
  }
  function two(n) { return n < 16 ? '0' + n.toString(16) : n.toString(16); }
  function macText(value) {
    var high = Math.floor(value / 4294967296), low = value % 4294967296;
    return two(high >>> 8) + ':' + two(high & 255) + ':' + two(low >>> 24) + ':' +
           two(low >>> 16 & 255) + ':' + two(low >>> 8 & 255) + ':' + two(low & 255);
  }
  function pad(n) { return n < 10 ? '0' + n : String(n); }
  function timeText(seconds) {
    var d = new Date(seconds * 1000);
    return d.getUTCFullYear() + '-' + pad(d.getUTCMonth() + 1) + '-' +
           pad(d.getUTCDate()) + ' ' + pad(d.getUTCHours()) + ':' +
           pad(d.getUTCMinutes()) + ':' + pad(d.getUTCSeconds());
  }
  // Degrees as the pages write them: at most 7 decimals, no trailing zero.
  function degreesText(degrees) {
    var units = Math.round(degrees * 1e7), sign = units < 0 ? '-' : '';
    units = Math.abs(units);
    var whole = Math.floor(units / 1e7), fraction = String(units % 1e7);
    if (fraction === '0') return sign + whole;
    fraction = ('000000' + fraction).slice(-7).replace(/0+$/, '');
    return sign + whole + '.' + fraction;
  }
  function ssidOf(r) { return ssids[ssidIndex[r]]; }
  function macOf(r) {
    var text = macTexts.get(r);
    return text !== undefined ? text : macText(macs[r]);
  }
  function makerOf(r) { return makerIndex[r] >= 0 ? makers[makerIndex[r]] : ''; }
  function seenOf(r) {
    var text = seenTexts.get(r);
    return text !== undefined ? text : seens[r] === seens[r] ? timeText(seens[r]) : '';
  }
  function lastOf(r) { return lasts[r] === lasts[r] ? timeText(lasts[r]) : ''; }
  function dayOf(r) { return days[r] === days[r] ? timeText(days[r] * 86400).slice(0, 10) : ''; }
  function channelsOf(r) { return channelLists[channelIndex[r]]; }
  function hasPosition(r) { return lats[r] === lats[r]; }
  // A row as the fields' texts and numbers, for the tests.
  function rowOf(r) {
    return [kinds[r], ssidOf(r), macOf(r), makerIndex[r], snrs[r], seenOf(r),
            hasPosition(r) ? Number(degreesText(lats[r])) : null,
            hasPosition(r) ? Number(degreesText(lons[r])) : null, pages[r],
            channelsOf(r), lastOf(r), inputs[r], dayOf(r), securityOf(r)];
  }
  var KIND_NAMES = ['Encrypted', 'Open', 'Ad-hoc'];
  var STYLES = ['green', 'ltgreen', 'yellow', 'orange', 'red'];
  // The columns sorted largest first at their first click.
  var NUMERIC = {4: true, 5: true, 7: true, 8: true, 9: true};

  function isHidden(ssid) { return ssid.trim() === ''; }
  // The security of a row where the data tells it, else null.
  function securityOf(r) {
    return securityIndex[r] >= 0 ? securityNames[securityIndex[r]] : null;
  }
  function signalClass(r) {
    var snr = snrs[r], encrypted = kinds[r] === 0, colour = 0;
    if (snr <= (encrypted ? 5 : 4)) colour = 4;
    else if (snr <= 9) colour = 3;
    else if (snr <= 14) colour = 2;
    else if (snr <= 19) colour = 1;
    return 'i-' + (encrypted ? 'w' : '') + STYLES[colour];
  }
  function pageLink(page) {
    if (page <= 0 || data.firstPage === '') return null;
    return page === 1 ? data.firstPage
                      : data.pageBefore + page + data.pageAfter;
  }
  function element(name, text, className) {
    var e = document.createElement(name);
    if (text !== undefined) e.textContent = text;
    if (className) e.className = className;
    return e;
  }
  function svgElement(name, attributes) {
    var e = document.createElementNS(SVG, name);
    for (var key in attributes) e.setAttribute(key, attributes[key]);
    return e;
  }
  // A text without case or accents: "Café" and "CAFE" both "cafe".
  var ACCENTS = /[\u0300-\u036f]/g;
  function fold(text) {
    return text.normalize('NFD').replace(ACCENTS, '').toLowerCase();
  }
  // The twelve hex digits of a MAC in any of its forms (colons, dashes,
  // dots, none; either case), or null.
  function macDigits(text) {
    var t = text.trim().toLowerCase();
    if (/^[0-9a-f]{2}([:-])[0-9a-f]{2}(\1[0-9a-f]{2}){4}$/.test(t) ||
        /^[0-9a-f]{4}\.[0-9a-f]{4}\.[0-9a-f]{4}$/.test(t) ||
        /^[0-9a-f]{12}$/.test(t)) {
      return t.replace(/[^0-9a-f]/g, '');
    }
    return null;
  }

  // Sorting: each column's rank of each row, made when first asked for:
  // a number, equal for equal values, NaN for a row without a value.  The
  // order compares ranks, then row numbers, so rows of equal value keep
  // file order and nothing is rounded however many rows there are.
  var ranks = [];
  // The rank of each of `texts` among them, in the order of `sort`.
  function textRanks(texts) {
    var distinct = Array.from(new Set(texts)).sort();
    var rankOf = new Map();
    for (var d = 0; d < distinct.length; ++d) rankOf.set(distinct[d], d);
    var rank = new Float64Array(texts.length);
    for (var i = 0; i < texts.length; ++i) rank[i] = rankOf.get(texts[i]);
    return rank;
  }
  // Each row's rank by the rank of its entry of a table.
  function byTable(entryRanks, index, offset) {
    var rank = new Float64Array(count);
    for (var i = 0; i < count; ++i) rank[i] = entryRanks[index[i] + offset];
    return rank;
  }
  function lower(text) { return text.toLowerCase(); }
  function allTexts(textOf) {
    var texts = new Array(count);
    for (var i = 0; i < count; ++i) texts[i] = textOf(i);
    return textRanks(texts);
  }
  function rankOf(column) {
    if (ranks[column]) return ranks[column];
    var rank, i;
    switch (column) {
      case 1: rank = byTable(textRanks(ssids.map(lower)), ssidIndex, 0); break;
      // MACs and times in their usual form sort as their numbers do.
      case 2:
        rank = macTexts.size === 0 ? macs
                                   : allTexts(function (r) { return macOf(r).toLowerCase(); });
        break;
      case 3: rank = byTable(textRanks([''].concat(makers).map(lower)), makerIndex, 1); break;
      case 6: rank = seenTexts.size === 0 ? seens : allTexts(seenOf); break;
      case 0: rank = kinds; break;
      case 4: rank = snrs; break;
      case 5:
        rank = byTable(channelLists.map(function (list) {
          return list === '' ? NaN : parseInt(list, 10);
        }), channelIndex, 0);
        break;
      case 7: rank = lats; break;
      case 8: rank = lons; break;
      case 9:
        rank = new Float64Array(count);
        for (i = 0; i < count; ++i) rank[i] = Math.abs(pages[i]);
        break;
      case 10: rank = byTable(textRanks(securityNames), securityIndex, 0); break;
    }
    return (ranks[column] = rank);
  }
  // The rows 0 to rank.length - 1 by rank, smallest first (down: largest
  // first), rows without a value last either way, equal ranks by row.
  // Each rank becomes 64 bits that order as the numbers do (the sign bit
  // flipped, or all bits for a negative number; inverted to sort down;
  // none the largest of all), and the rows are sorted by them 16 bits at a
  // time, last bits first, each pass keeping the order of the one before:
  // exact for any ranks, and no comparison of rows.
  function sortedOrder(rank, down) {
    var n = rank.length, i;
    var values = new Float64Array(n);
    values.set(rank);
    var bits = new Uint32Array(values.buffer);  // low, high of each
    var lows = new Uint32Array(n), highs = new Uint32Array(n);
    for (i = 0; i < n; ++i) {
      var v = values[i], high, low;
      if (v !== v) {
        high = low = 0xFFFFFFFF;
      } else {
        if (v === 0) {
          high = 0x80000000;  // -0 as 0
          low = 0;
        } else if (bits[2 * i + 1] >= 0x80000000) {
          high = ~bits[2 * i + 1] >>> 0;
          low = ~bits[2 * i] >>> 0;
        } else {
          high = (bits[2 * i + 1] | 0x80000000) >>> 0;
          low = bits[2 * i];
        }
        if (down) {
          high = ~high >>> 0;
          low = ~low >>> 0;
        }
      }
      highs[i] = high;
      lows[i] = low;
    }
    var order = new Uint32Array(n), other = new Uint32Array(n);
    for (i = 0; i < n; ++i) order[i] = i;
    var counts = new Uint32Array(65536);
    for (var pass = 0; pass < 4; ++pass) {
      var words = pass < 2 ? lows : highs, shift = pass % 2 === 0 ? 0 : 16;
      counts.fill(0);
      for (i = 0; i < n; ++i) ++counts[(words[i] >>> shift) & 0xFFFF];
      if (n === 0 || counts[(words[0] >>> shift) & 0xFFFF] === n) continue;
      for (var d = 0, total = 0; d < 65536; ++d) {
        var c = counts[d];
        counts[d] = total;
        total += c;
      }
      for (i = 0; i < n; ++i) {
        var r = order[i];
        other[counts[(words[r] >>> shift) & 0xFFFF]++] = r;
      }
      var swap = order;
      order = other;
      other = swap;
    }
    return order;
  }

  var order = new Uint32Array(count);  // every row, in the sorted order
  for (var i = 0; i < count; ++i) order[i] = i;
  var sortColumn = -1, sortDown = false;
  function sortBy(column) {
    sortDown = column === sortColumn ? !sortDown : NUMERIC[column] === true;
    sortColumn = column;
    order = sortedOrder(rankOf(column), sortDown);
    var heads = document.querySelectorAll('#table th');
    for (var h = 0; h < heads.length; ++h) {
      if (h === column) {
        heads[h].setAttribute('aria-sort', sortDown ? 'descending' : 'ascending');
      } else {
        heads[h].removeAttribute('aria-sort');
      }
    }
    refresh();
  }

  // Filtering by text: the search keys are three strings, each entry
  // followed by a line feed, which a query (one line) never spans: the
  // folded SSIDs of the table of SSIDs, the folded makers, and each row's
  // MAC as written and as bare digits (31 characters a row, so the row of
  // a hit is its place over 31; rows of a MAC in another form are searched
  // apart).  A keystroke is a run of indexOf over each, marking the SSIDs,
  // makers and rows it hits, and one walk of the sorted order that keeps
  // the rows marked or of a marked SSID or maker: no row is built.
  var MAC_KEY = 31;
  function tableKeys(texts) {
    var starts = new Uint32Array(texts.length + 1), parts = [], length = 0;
    for (var i = 0; i < texts.length; ++i) {
      var key = fold(texts[i]) + '\n';
      parts.push(key);
      starts[i] = length;
      length += key.length;
    }
    starts[texts.length] = length;
    return {text: parts.join(''), starts: starts, hits: new Uint8Array(texts.length)};
  }
  var ssidKeys = null, makerKeys = null, macKeys = null, otherMacs = [];
  var macsMade = 0, macBytes = null;
  var HEX = '0123456789abcdef';
  // Makes the keys, the MACs' up to row `end` at a time; true once all are.
  function makeKeys(end) {
    if (macKeys !== null) return true;
    if (ssidKeys === null) {
      ssidKeys = tableKeys(ssids);
      makerKeys = tableKeys(makers);
      macBytes = new Uint8Array(count * MAC_KEY);
      macBytes.fill(32);
    }
    end = Math.min(end === undefined ? count : end, count);
    for (; macsMade < end; ++macsMade) {
      var r = macsMade, at = r * MAC_KEY;
      macBytes[at + MAC_KEY - 1] = 10;
      var text = macTexts.get(r);
      if (text !== undefined) {
        var lowered = text.toLowerCase();
        otherMacs.push(r, lowered + ' ' + lowered.replace(/[^0-9a-f]/g, ''));
        continue;
      }
      var value = macs[r], high = Math.floor(value / 4294967296), low = value % 4294967296;
      for (var k = 0; k < 6; ++k) {
        var octet = k < 2 ? high >>> (8 * (1 - k)) & 255 : low >>> (8 * (5 - k)) & 255;
        var a = HEX.charCodeAt(octet >> 4), b = HEX.charCodeAt(octet & 15);
        macBytes[at + 3 * k] = a;
        macBytes[at + 3 * k + 1] = b;
        if (k < 5) macBytes[at + 3 * k + 2] = 58;
        macBytes[at + 18 + 2 * k] = a;
        macBytes[at + 19 + 2 * k] = b;
      }
    }
    if (macsMade < count) return false;
    macKeys = new TextDecoder('latin1').decode(macBytes);
    macBytes = null;
    return true;
  }
  var hits = new Uint8Array(count);
  var shown = new Uint32Array(count);
  function markTable(keys, text) {
    var e = 0, starts = keys.starts;
    for (var at = keys.text.indexOf(text); at >= 0;
         at = keys.text.indexOf(text, starts[e + 1])) {
      while (starts[e + 1] <= at) ++e;
      keys.hits[e] = 1;
    }
  }
  function markText(text) {
    markTable(ssidKeys, text);
    markTable(makerKeys, text);
    for (var at = macKeys.indexOf(text); at >= 0;
         at = macKeys.indexOf(text, (Math.floor(at / MAC_KEY) + 1) * MAC_KEY)) {
      hits[Math.floor(at / MAC_KEY)] = 1;
    }
    for (var o = 0; o < otherMacs.length; o += 2) {
      if (otherMacs[o + 1].indexOf(text) >= 0) hits[otherMacs[o]] = 1;
    }
  }
  function markHits(text) {
    makeKeys();
    hits.fill(0);
    ssidKeys.hits.fill(0);
    makerKeys.hits.fill(0);
    markText(text);
    // A MAC written with dashes, dots or nothing between its digits.
    if (/^[0-9a-f:.\- ]+$/.test(text)) {
      var digits = text.replace(/[^0-9a-f]/g, '');
      if (digits.length >= 2 && digits !== text) markText(digits);
    }
    // The rows of the SSIDs and makers hit.
    var ssidHits = ssidKeys.hits, makerHits = makerKeys.hits;
    for (var r = 0; r < count; ++r) {
      if (ssidHits[ssidIndex[r]] === 1 ||
          (makerIndex[r] >= 0 && makerHits[makerIndex[r]] === 1)) {
        hits[r] = 1;
      }
    }
  }

  // Filtering by the bars of the breakdowns: one value a breakdown, each
  // a test of a row; the rows allowed by all of them.
  function tableTest(list, index, test) {
    var passes = new Uint8Array(list.length);
    for (var e = 0; e < list.length; ++e) passes[e] = test(list[e]) ? 1 : 0;
    return function (r) { return passes[index[r]] === 1; };
  }
  var MATCHES = {
    kind: function (value) {
      var kind = Number(value);
      return function (r) { return kinds[r] === kind; };
    },
    channel: function (value) {
      return tableTest(channelLists, channelIndex, function (list) {
        if (value === 'none') return list === '';
        return (' ' + list.replace(/[^0-9]+/g, ' ') + ' ').indexOf(' ' + value + ' ') >= 0;
      });
    },
    security: function (value) {
      var security = Number(value);
      return function (r) { return securityIndex[r] === security; };
    },
    maker: function (value) {
      var maker = Number(value);
      return function (r) { return makerIndex[r] === maker; };
    },
    day: function (value) {
      if (value === '') return function (r) { return days[r] !== days[r]; };
      var day = Date.parse(value + 'T00:00:00Z') / 86400000;
      return function (r) { return days[r] === day; };
    },
    ssid: function (value) {
      return tableTest(ssids, ssidIndex, function (ssid) {
        return value === '' ? isHidden(ssid) : ssid === value;
      });
    }
  };
  var choices = {};  // by breakdown: {value, label}
  var allowed = null;  // 1 for each row every choice allows, or null
  function choose(breakdown, value, label) {
    if (value === null || (choices[breakdown] && choices[breakdown].value === value)) {
      delete choices[breakdown];
    } else {
      choices[breakdown] = {value: value, label: label};
    }
    var tests = Object.keys(choices).filter(function (n) { return MATCHES[n]; })
        .map(function (n) { return MATCHES[n](choices[n].value); });
    if (tests.length === 0) {
      allowed = null;
    } else {
      allowed = new Uint8Array(count);
      for (var r = 0; r < count; ++r) {
        var ok = 1;
        for (var k = 0; k < tests.length && ok; ++k) {
          if (!tests[k](r)) ok = 0;
        }
        allowed[r] = ok;
      }
    }
    var kindValue = choices.kind ? choices.kind.value : '-1';
    for (var j = 0; j < buttons.length; ++j) {
      buttons[j].setAttribute('aria-pressed',
          String(buttons[j].getAttribute('data-kind') === kindValue));
    }
    var bars = document.querySelectorAll('[data-breakdown] tr[data-value]');
    for (var b = 0; b < bars.length; ++b) {
      var section = bars[b].closest('[data-breakdown]');
      var choice = choices[section.getAttribute('data-breakdown')];
      bars[b].setAttribute('aria-selected', String(
          choice !== undefined && choice.value === bars[b].getAttribute('data-value')));
    }
    showChips();
    refresh();
  }
  var chips = element('div', undefined, 'chips');
  chips.id = 'chips';
  function showChips() {
    var list = [];
    Object.keys(choices).forEach(function (name) {
      var chip = element('button', choices[name].label + ' \u00d7', 'chip');
      chip.type = 'button';
      chip.setAttribute('data-breakdown', name);
      chip.setAttribute('aria-label', 'Remove the filter ' + choices[name].label);
      chip.addEventListener('click', function () { choose(name, null); });
      list.push(chip);
    });
    chips.replaceChildren.apply(chips, list);
  }

  var query = '';
  var view = order;  // the rows shown, in order
  function refresh() {
    if (query === '' && allowed === null) {
      view = order;
    } else {
      if (query !== '') markHits(query);
      var n = 0, k, r;
      if (query === '') {
        for (k = 0; k < count; ++k) {
          r = order[k];
          if (allowed[r] === 1) shown[n++] = r;
        }
      } else if (allowed === null) {
        for (k = 0; k < count; ++k) {
          r = order[k];
          if (hits[r] === 1) shown[n++] = r;
        }
      } else {
        for (k = 0; k < count; ++k) {
          r = order[k];
          if (hits[r] === 1 && allowed[r] === 1) shown[n++] = r;
        }
      }
      view = shown.subarray(0, n);
    }
    document.getElementById('shown').textContent =
        view.length === count ? count + ' networks'
                              : view.length + ' of ' + count + ' networks';
    box.scrollTop = 0;
    render();
    drawMap();
  }

  // The rows in view, between two spacers that stand for the others.  The
  // box is at most `largest` pixels high whatever the count: past that, a
  // scroll position stands for a row by its fraction of the whole.
  var box = document.getElementById('tablebox');
  var body = document.getElementById('rows');
  var thead = document.querySelector('#table thead');
  var largest = typeof window.quorvelLargestBox === 'number'
      ? window.quorvelLargestBox : 8000000;
  var rowHeight = 27;
  var PAD = 8;  // rows drawn beyond the view, each way
  // The drawn rows are a few elements kept from one drawing to the next:
  // a drawing only changes the texts of the cells whose row changed.
  function spacer() {
    var tr = element('tr', undefined, 'pad');
    var td = element('td');
    td.colSpan = 11;
    tr.appendChild(td);
    return tr;
  }
  var above = spacer(), below = spacer();
  var drawn = [];  // the row elements, each with the row it shows in .shows
  var CELLS = 11;
  function rowElement() {
    var tr = document.createElement('tr');
    for (var c = 0; c < CELLS; ++c) {
      tr.appendChild(element('td', undefined,
                             c === 4 || c === 7 || c === 8 || c === 9 ? 'n' : ''));
    }
    var kindCell = tr.cells[0];
    kindCell.appendChild(element('i'));
    kindCell.appendChild(document.createTextNode(''));
    tr.shows = -1;
    return tr;
  }
  function fill(tr, r) {
    var cells = tr.cells, ssid = ssidOf(r);
    tr.shows = r;
    cells[0].firstChild.className = signalClass(r);
    cells[0].lastChild.data = KIND_NAMES[kinds[r]];
    if (isHidden(ssid)) {
      cells[1].replaceChildren(element('em', 'hidden'));
    } else {
      cells[1].textContent = ssid;
    }
    cells[2].textContent = macOf(r);
    cells[3].textContent = makerOf(r);
    cells[4].textContent = String(snrs[r]);
    cells[5].textContent = channelsOf(r);
    cells[6].textContent = seenOf(r);
    cells[7].textContent = hasPosition(r) ? degreesText(lats[r]) : '';
    cells[8].textContent = hasPosition(r) ? degreesText(lons[r]) : '';
    var target = pageLink(pages[r]);
    var number = String(Math.abs(pages[r]));
    if (target === null) {
      cells[9].textContent = number;
    } else {
      var a = element('a', number);
      a.setAttribute('href', target);
      cells[9].replaceChildren(a);
    }
    cells[10].textContent = securityOf(r) || '';
  }
  function render() {
    var n = view.length, whole = n * rowHeight;
    var first, last, top;
    if (whole <= largest) {
      first = Math.max(0, Math.floor(box.scrollTop / rowHeight) - PAD);
      last = Math.min(n, first + Math.ceil(box.clientHeight / rowHeight) + 2 * PAD);
      top = first * rowHeight;
    } else {
      var headHeight = thead.getBoundingClientRect().height;
      var room = Math.max(1, Math.floor((box.clientHeight - headHeight) / rowHeight));
      var range = Math.max(1, headHeight + largest - box.clientHeight);
      var fraction = Math.min(1, Math.max(0, box.scrollTop / range));
      first = Math.round(fraction * (n - room));
      last = Math.min(n, first + room + 1);
      top = Math.min(box.scrollTop, largest - (last - first) * rowHeight);
      whole = largest;
    }
    var m = Math.max(0, last - first);
    if (body.firstChild !== above) body.replaceChildren(above, below);
    while (drawn.length < m) drawn.push(rowElement());
    for (var j = 0; j < m; ++j) {
      var tr = drawn[j];
      if (tr.shows !== view[first + j]) fill(tr, view[first + j]);
      tr.classList.toggle('selected', tr.shows === selected);
      if (tr.parentNode !== body) body.insertBefore(tr, below);
    }
    for (var extra = m; extra < drawn.length && drawn[extra].parentNode; ++extra) {
      body.removeChild(drawn[extra]);
      drawn[extra].shows = -1;
    }
    above.firstChild.style.height = top + 'px';
    below.firstChild.style.height = Math.max(0, whole - top - m * rowHeight) + 'px';
  }
  var drawing = false;
  box.addEventListener('scroll', function () {
    if (drawing) return;
    drawing = true;
    requestAnimationFrame(function () { drawing = false; render(); });
  });
  body.addEventListener('click', function (e) {
    var tr = e.target.closest('tr');
    if (!tr || tr.shows === undefined || tr.shows < 0 || e.target.closest('a')) return;
    select(tr.shows, true);
  });

  // A column head sorts at a click, or at Enter or Space once focused.
  var heads = thead.querySelectorAll('th');
  for (var t = 0; t < heads.length; ++t) heads[t].tabIndex = 0;
  thead.addEventListener('click', function (e) {
    var th = e.target.closest('th');
    if (th) sortBy(Number(th.getAttribute('data-column')));
  });
  thead.addEventListener('keydown', function (e) {
    var th = e.target.closest('th');
    if (th && (e.key === 'Enter' || e.key === ' ')) {
      e.preventDefault();
      sortBy(Number(th.getAttribute('data-column')));
    }
  });
  var filter = document.getElementById('filter');
  filter.addEventListener('input', function () {
    query = fold(filter.value.trim());
    refresh();
  });
  var buttons = document.querySelectorAll('.kinds button');
  for (var b = 0; b < buttons.length; ++b) {
    buttons[b].addEventListener('click', function (e) {
      var value = e.currentTarget.getAttribute('data-kind');
      choose('kind', value === '-1' ? null : value,
             'Kind: ' + e.currentTarget.textContent);
    });
  }
  // A bar of a breakdown filters by its value; a second click removes it.
  var breakdowns = document.querySelectorAll('[data-breakdown]');
  for (var d = 0; d < breakdowns.length; ++d) {
    var name = breakdowns[d].getAttribute('data-breakdown');
    if (!MATCHES[name]) continue;
    breakdowns[d].classList.add('filters');
    breakdowns[d].addEventListener('click', (function (name, section) {
      return function (e) {
        var tr = e.target.closest('tr[data-value]');
        if (!tr) return;
        var heading = section.querySelector('h2').textContent;
        choose(name, tr.getAttribute('data-value'),
               heading + ': ' + tr.cells[0].textContent);
      };
    })(name, breakdowns[d]));
  }

  // The map: the SVG's view box is the part of the map shown, so the
  // page's own drawing zooms and pans it, and every stroke keeps its width
  // in pixels.  The networks are drawn from the data for the view: as
  // points while at most DENSE are in it, else as cells of a density.
  var chart = document.getElementById('chart');
  var map = data.map;
  var DENSE = 2000, CELL = 14;  // cell size in pixels
  var whole = chart && map ? {x: 0, y: 0, w: 1000, h: map.height} : null;
  var box2 = whole ? {x: 0, y: 0, w: 1000, h: map.height} : null;
  var xs = null, ys = null;
  function project() {
    xs = new Float64Array(count);
    ys = new Float64Array(count);
    for (var i = 0; i < count; ++i) {
      if (!hasPosition(i)) { xs[i] = NaN; ys[i] = NaN; continue; }
      xs[i] = (lons[i] * map.cos - map.left) * map.scale;
      ys[i] = (map.top - lats[i]) * map.scale;
    }
  }
  var layer = null, selection = null, scaleGroup = null, northGroup = null;
  // The map's width on the screen, measured once (a measure forces a
  // layout) and again after a resize.
  var chartWidth = 0;
  function unitsPerPixel() {
    if (!(chartWidth > 0)) chartWidth = chart.getBoundingClientRect().width;
    return chartWidth > 0 ? box2.w / chartWidth : 1;
  }
  function niceLength(most) {
    var length = Math.pow(10, Math.floor(Math.log10(most)));
    if (5 * length <= most) return 5 * length;
    if (2 * length <= most) return 2 * length;
    return length;
  }
  var METRES_PER_DEGREE = 111195.08;
  function drawScale() {
    // In the scale's own units a fifth of the width is 200 at any zoom.
    var zoom = 1000 / box2.w;
    var fixed = 'translate(' + box2.x + ' ' + box2.y + ') scale(' + (1 / zoom) + ')';
    scaleGroup.setAttribute('transform', fixed);
    northGroup.setAttribute('transform', fixed);
    var metres = niceLength(200 / zoom / map.scale * METRES_PER_DEGREE);
    var length = metres / METRES_PER_DEGREE * map.scale * zoom;
    scaleGroup.querySelector('path').setAttribute(
        'd', 'M24 ' + (map.height - 24) + 'h' + Math.round(length * 10) / 10);
    scaleGroup.querySelector('text').textContent =
        metres >= 1000 ? metres / 1000 + ' km' : metres + ' m';
  }
  // The track as the page drew it, and its points (NaN between pieces):
  // zoomed in, only its stretches near the view are drawn, for a browser
  // strokes every stretch of a path however far out of view.
  var trackPath = chart ? chart.querySelector('[data-kind=track]') : null;
  var trackWhole = trackPath ? trackPath.getAttribute('d') : '';
  var trackPoints = null;
  function drawTrack() {
    if (!trackPath || trackWhole === '') return;
    if (box2.w >= whole.w) {
      trackPath.setAttribute('d', trackWhole);
      return;
    }
    if (trackPoints === null) {
      var list = [];
      trackWhole.replace(/([ML])([-0-9.e]+) ([-0-9.e]+)/g, function (all, command, x, y) {
        if (command === 'M' && list.length > 0) list.push(NaN, NaN);
        list.push(Number(x), Number(y));
        return '';
      });
      trackPoints = Float64Array.from(list);
    }
    var margin = box2.w / 10;
    var x0 = box2.x - margin, y0 = box2.y - margin;
    var x1 = box2.x + box2.w + margin, y1 = box2.y + box2.h + margin;
    function near(k) {
      var x = trackPoints[k], y = trackPoints[k + 1];
      return x >= x0 && x <= x1 && y >= y0 && y <= y1;
    }
    var parts = [], open = false;
    for (var k = 0; k + 1 < trackPoints.length; k += 2) {
      if (trackPoints[k] !== trackPoints[k]) { open = false; continue; }
      // A point is drawn when it or a neighbour of its piece is near.
      var keep = near(k) ||
          (k >= 2 && trackPoints[k - 2] === trackPoints[k - 2] && near(k - 2)) ||
          (k + 3 < trackPoints.length && trackPoints[k + 2] === trackPoints[k + 2] && near(k + 2));
      if (!keep) { open = false; continue; }
      parts.push((open ? 'L' : 'M') + trackPoints[k] + ' ' + trackPoints[k + 1]);
      open = true;
    }
    trackPath.setAttribute('d', parts.join(''));
  }
  var densityShown = false, inView = 0;
  // What the layer holds: the area drawn about the view (half the view's
  // size past each side), at which zoom, of which rows, in which mode.  A
  // pan that stays inside it moves the view alone, and the layer is drawn
  // again only once the view leaves it.
  var layerArea = null;
  function drawMap() {
    if (!whole) return;
    if (xs === null) project();
    chart.setAttribute('viewBox', box2.x + ' ' + box2.y + ' ' + box2.w + ' ' + box2.h);
    drawScale();
    drawTrack();
    var x0 = box2.x, y0 = box2.y, x1 = box2.x + box2.w, y1 = box2.y + box2.h;
    var n = view.length, k, r, x, y;
    inView = 0;
    for (k = 0; k < n; ++k) {
      r = view[k];
      x = xs[r]; y = ys[r];
      if (x >= x0 && x <= x1 && y >= y0 && y <= y1) ++inView;
    }
    densityShown = inView > DENSE;
    document.getElementById('inview').textContent =
        inView + (inView === 1 ? ' network in view' : ' networks in view');
    var units = unitsPerPixel();
    if (layerArea !== null && layerArea.rows === view && layerArea.w === box2.w &&
        layerArea.units === units && layerArea.dense === densityShown &&
        x0 >= layerArea.x0 && x1 <= layerArea.x1 && y0 >= layerArea.y0 && y1 <= layerArea.y1) {
      drawSelection();
      return;
    }
    layerArea = {rows: view, w: box2.w, units: units, dense: densityShown,
             x0: x0 - box2.w / 2, y0: y0 - box2.h / 2,
             x1: x1 + box2.w / 2, y1: y1 + box2.h / 2};
    var parts = [];
    if (densityShown) {
      // Cells of CELL pixels, counted by kind, over the area layerArea; the
      // opacity follows the fullest cell in view.
      var size = CELL * units;
      var startX = Math.floor(layerArea.x0 / size) * size, startY = Math.floor(layerArea.y0 / size) * size;
      var columns = Math.ceil((layerArea.x1 - startX) / size) + 1;
      var lines = Math.ceil((layerArea.y1 - startY) / size) + 1;
      var cells = new Uint32Array(columns * lines * 3);
      for (k = 0; k < n; ++k) {
        r = view[k];
        x = xs[r]; y = ys[r];
        if (!(x >= layerArea.x0 && x <= layerArea.x1 && y >= layerArea.y0 && y <= layerArea.y1)) continue;
        var c = Math.floor((x - startX) / size), l = Math.floor((y - startY) / size);
        ++cells[(l * columns + c) * 3 + kinds[r]];
      }
      var most = 1, cell;
      var c0 = Math.floor((x0 - startX) / size), c1 = Math.floor((x1 - startX) / size);
      var l0 = Math.floor((y0 - startY) / size), l1 = Math.floor((y1 - startY) / size);
      for (cell = 0; cell < columns * lines; ++cell) {
        var column = cell % columns, line = Math.floor(cell / columns);
        if (column < c0 || column > c1 || line < l0 || line > l1) continue;
        most = Math.max(most, cells[cell * 3] + cells[cell * 3 + 1] + cells[cell * 3 + 2]);
      }
      // One path a kind and opacity step.
      var STEPS = 8, paths = [];
      for (cell = 0; cell < columns * lines; ++cell) {
        var a = cells[cell * 3], o = cells[cell * 3 + 1], h = cells[cell * 3 + 2];
        var total = a + o + h;
        if (total === 0) continue;
        var kind = a >= o && a >= h ? 0 : o >= h ? 1 : 2;
        var step = Math.min(STEPS, Math.max(1, Math.ceil(STEPS * Math.log(1 + total) / Math.log(1 + most))));
        var key = kind * STEPS + step - 1;
        (paths[key] = paths[key] || []).push(
            'M' + (startX + (cell % columns) * size) + ' ' +
            (startY + Math.floor(cell / columns) * size) + 'h' + size + 'v' + size +
            'h' + (-size) + 'z');
      }
      for (var p = 0; p < paths.length; ++p) {
        if (!paths[p]) continue;
        parts.push(svgElement('path', {
          'class': 'cell k' + Math.floor(p / STEPS),
          'fill-opacity': String(Math.round((0.2 + 0.8 * (p % STEPS + 1) / STEPS) * 100) / 100),
          d: paths[p].join('')}));
      }
      document.getElementById('density-most').textContent = String(most);
    } else {
      // Points by kind and SNR class, open under encrypted under ad-hoc.
      var WIDTHS = [5, 7, 9, 12], LIMITS = [9, 19, 29], dots = [];
      var margin = 12 * units;
      var px0 = layerArea.x0 - margin, px1 = layerArea.x1 + margin;
      var py0 = layerArea.y0 - margin, py1 = layerArea.y1 + margin;
      for (k = 0; k < n; ++k) {
        r = view[k];
        x = xs[r]; y = ys[r];
        if (!(x >= px0 && x <= px1 && y >= py0 && y <= py1)) continue;
        var snr = snrs[r], s = 0;
        while (s < 3 && snr > LIMITS[s]) ++s;
        var order2 = [1, 0, 2][kinds[r]] * 4 + (3 - s);
        (dots[order2] = dots[order2] || []).push('M' + x + ' ' + y + 'h0');
      }
      for (var q = 0; q < dots.length; ++q) {
        if (!dots[q]) continue;
        var kindOf = [1, 0, 2][Math.floor(q / 4)];
        parts.push(svgElement('path', {
          'class': 'k' + kindOf, 'stroke-width': String(WIDTHS[3 - q % 4]),
          d: dots[q].join('')}));
      }
    }
    layer.replaceChildren.apply(layer, parts);
    layer.setAttribute('data-mode', densityShown ? 'density' : 'points');
    document.getElementById('density-legend').hidden = !densityShown;
    drawSelection();
  }
  var frameAsked = false;
  function redraw() {
    if (frameAsked) return;
    frameAsked = true;
    requestAnimationFrame(function () { frameAsked = false; drawMap(); });
  }
  // The SVG point under a point of the screen.
  function mapPoint(clientX, clientY) {
    var point = chart.createSVGPoint();
    point.x = clientX;
    point.y = clientY;
    return point.matrixTransform(chart.getScreenCTM().inverse());
  }
  // Zooms by `factor` about the map point (cx, cy), at most 2^16 times
  // and never wider than the whole map.
  function zoomAbout(factor, cx, cy) {
    var w = Math.min(whole.w, Math.max(whole.w / 65536, box2.w / factor));
    factor = box2.w / w;
    box2.x = cx - (cx - box2.x) / factor;
    box2.y = cy - (cy - box2.y) / factor;
    box2.w = w;
    box2.h = w * whole.h / whole.w;
    keepInside();
    redraw();
  }
  // The view stays over the map, at least partly.
  function keepInside() {
    box2.x = Math.min(whole.w - box2.w / 2, Math.max(-box2.w / 2, box2.x));
    box2.y = Math.min(whole.h - box2.h / 2, Math.max(-box2.h / 2, box2.y));
    if (box2.w >= whole.w) { box2.x = 0; box2.y = 0; }
  }
  function panBy(dxPixels, dyPixels) {
    var units = unitsPerPixel();
    box2.x -= dxPixels * units;
    box2.y -= dyPixels * units;
    keepInside();
    redraw();
  }
  function centreOn(x, y) {
    box2.x = x - box2.w / 2;
    box2.y = y - box2.h / 2;
    keepInside();
    redraw();
  }

  // The selected network: its details, its point marked, its sightings.
  var selected = -1;
  var sightingsIndex = null;  // by row: [first, kept, total, base, unit]
  function sightingsOf(r) {
    var s = data.sightings;
    if (!s) return null;
    if (sightingsIndex === null) {
      sightingsIndex = new Map();
      for (var i = 0; i + 5 < s.index.length; i += 6) {
        sightingsIndex.set(s.index[i], i);
      }
    }
    var at = sightingsIndex.get(r);
    if (at === undefined) return null;
    var first = s.index[at + 1], kept = s.index[at + 2];
    var base = s.index[at + 4], unit = s.index[at + 5];
    var bytes = atob(s.packed.substr(first * 16, kept * 16));
    function word(o) {
      return (bytes.charCodeAt(o) | bytes.charCodeAt(o + 1) << 8 |
              bytes.charCodeAt(o + 2) << 16 | bytes.charCodeAt(o + 3) << 24);
    }
    var list = [];
    for (var k = 0; k < kept; ++k) {
      var o = k * 12, lat = word(o), lon = word(o + 4);
      var time = bytes.charCodeAt(o + 8) | bytes.charCodeAt(o + 9) << 8 |
                 bytes.charCodeAt(o + 10) << 16;
      var dBm = bytes.charCodeAt(o + 11);
      if (dBm > 127) dBm -= 256;
      list.push({
        lat: lat === -2147483648 ? null : lat / 1e7,
        lon: lat === -2147483648 ? null : lon / 1e7,
        time: time === 0xFFFFFF ? null : base + time * unit,
        dBm: dBm === -128 ? null : dBm});
    }
    return {list: list, total: s.index[at + 3]};
  }
  function signalColour(dBm) {
    if (dBm === null) return '#9ca3af';
    if (dBm >= -60) return '#15803d';
    if (dBm >= -70) return '#65a30d';
    if (dBm >= -80) return '#ca8a04';
    if (dBm >= -90) return '#ea580c';
    return '#dc2626';
  }
  function drawSelection() {
    if (!selection) return;
    var parts = [];
    if (selected >= 0) {
      var units = unitsPerPixel();
      var seen = sightingsOf(selected);
      if (seen) {
        var strongest = null;
        seen.list.forEach(function (s) {
          if (s.dBm !== null && (strongest === null || s.dBm > strongest.dBm)) strongest = s;
        });
        seen.list.forEach(function (s) {
          if (s.lat === null) return;
          var x = (s.lon * map.cos - map.left) * map.scale;
          var y = (map.top - s.lat) * map.scale;
          parts.push(svgElement('circle', {
            'class': s === strongest ? 'sighting strongest' : 'sighting',
            cx: x, cy: y, r: (s === strongest ? 7 : 4.5) * units,
            fill: signalColour(s.dBm)}));
        });
      }
      if (xs[selected] === xs[selected]) {
        parts.push(svgElement('circle', {
          id: 'mark', cx: xs[selected], cy: ys[selected], r: 10 * units}));
      }
    }
    selection.replaceChildren.apply(selection, parts);
  }
  // A small chart of the signal of the sightings over time.
  function signalChart(list) {
    var timed = list.filter(function (s) { return s.time !== null && s.dBm !== null; });
    if (timed.length < 2) return null;
    var W = 320, H = 130, L = 40, R = 8, T = 10, B = 24;
    var t0 = timed[0].time, t1 = timed[timed.length - 1].time;
    var low = Infinity, high = -Infinity;
    timed.forEach(function (s) { low = Math.min(low, s.dBm); high = Math.max(high, s.dBm); });
    if (high === low) { high += 5; low -= 5; }
    function px(t) { return L + (t1 > t0 ? (t - t0) / (t1 - t0) : 0.5) * (W - L - R); }
    function py(v) { return T + (high - v) / (high - low) * (H - T - B); }
    var svg = svgElement('svg', {id: 'signal', viewBox: '0 0 ' + W + ' ' + H,
                                 role: 'img', 'aria-label': 'Signal over time'});
    svg.appendChild(svgElement('path', {'class': 'axis',
        d: 'M' + L + ' ' + T + 'V' + (H - B) + 'H' + (W - R)}));
    svg.appendChild(svgElement('polyline', {'class': 'line', points: timed.map(
        function (s) { return px(s.time) + ',' + py(s.dBm); }).join(' ')}));
    timed.forEach(function (s) {
      svg.appendChild(svgElement('circle', {cx: px(s.time), cy: py(s.dBm), r: 2.5,
                                            fill: signalColour(s.dBm)}));
    });
    function label(x, y, text, anchor) {
      var e = svgElement('text', {x: x, y: y, 'text-anchor': anchor});
      e.textContent = text;
      svg.appendChild(e);
    }
    label(L - 4, T + 8, high + ' dBm', 'end');
    label(L - 4, H - B, low + ' dBm', 'end');
    label(L, H - 6, timeText(t0).slice(11), 'start');
    label(W - R, H - 6, timeText(t1).slice(11), 'end');
    return svg;
  }
  var details = document.getElementById('details');
  function showDetails(r) {
    var list = document.getElementById('details-list'), ssid = ssidOf(r);
    var items = [];
    function item(name, value) {
      items.push(element('dt', name), element('dd', value));
    }
    var seen = sightingsOf(r);
    item('SSID', isHidden(ssid) ? '(hidden)' : ssid);
    item('MAC', macOf(r));
    item('Maker', makerOf(r) || 'unknown');
    var security = securityOf(r);
    if (security !== null) item('Security', security);
    item('Kind', KIND_NAMES[kinds[r]]);
    item('Channel', channelsOf(r) || 'none');
    item('SNR', String(snrs[r]));
    item('First seen', seenOf(r));
    item('Last seen', lastOf(r) || 'unknown');
    item('Sightings', seen ? seen.total + ' (' + seen.list.length + ' on the map)'
                           : 'none kept');
    item('Position', hasPosition(r) ? degreesText(lats[r]) + ', ' + degreesText(lons[r])
                                    : 'none');
    list.replaceChildren.apply(list, items);
    var chartBox = document.getElementById('signal-box');
    var drawnChart = seen ? signalChart(seen.list) : null;
    chartBox.replaceChildren.apply(chartBox, drawnChart ? [drawnChart] : []);
    details.hidden = false;
  }
  function select(r, centre) {
    selected = r;
    notice('');
    showDetails(r);
    history.replaceState(null, '', '#mac=' + encodeURIComponent(macOf(r)));
    render();
    if (whole) {
      if (xs === null) project();
      var x = xs[r], y = ys[r];
      if (centre && x === x && !(x >= box2.x && x <= box2.x + box2.w &&
                                 y >= box2.y && y <= box2.y + box2.h)) {
        centreOn(x, y);
      } else {
        drawSelection();
      }
    }
  }
  function notice(text) {
    var n = document.getElementById('notice');
    n.textContent = text;
    n.hidden = text === '';
  }
  // The network the address names with #mac=, the first row of its MAC.
  function selectFromAddress() {
    var match = /^#mac=(.*)$/.exec(location.hash);
    if (!match) return;
    var value;
    try { value = decodeURIComponent(match[1]); } catch (e) { value = match[1]; }
    var digits = macDigits(value);
    if (digits === null) {
      notice('The address names "' + value + '", which is not a MAC.');
      return;
    }
    var number = parseInt(digits, 16);
    for (var r = 0; r < count; ++r) {
      var text = macTexts.get(r);
      if (text === undefined ? macs[r] === number
                             : text.toLowerCase().replace(/[^0-9a-f]/g, '') === digits) {
        select(r, true);
        return;
      }
    }
    notice('No network here has the MAC ' + value + '.');
  }

  if (whole) {
    // The server's dots stand for the map without scripts.
    var staticDots = document.getElementById('dots');
    if (staticDots) staticDots.remove();
    layer = svgElement('g', {id: 'networks-layer'});
    selection = svgElement('g', {id: 'selection'});
    scaleGroup = chart.querySelector('.scale');
    northGroup = chart.querySelector('.north');
    chart.insertBefore(layer, scaleGroup);
    chart.insertBefore(selection, scaleGroup);
    document.getElementById('mapcontrols').hidden = false;
    document.getElementById('zoom-in').addEventListener('click', function () {
      zoomAbout(2, box2.x + box2.w / 2, box2.y + box2.h / 2);
    });
    document.getElementById('zoom-out').addEventListener('click', function () {
      zoomAbout(0.5, box2.x + box2.w / 2, box2.y + box2.h / 2);
    });
    document.getElementById('zoom-reset').addEventListener('click', function () {
      box2 = {x: 0, y: 0, w: whole.w, h: whole.h};
      redraw();
    });
    chart.addEventListener('wheel', function (e) {
      e.preventDefault();
      var at = mapPoint(e.clientX, e.clientY);
      zoomAbout(Math.exp(-e.deltaY * (e.deltaMode === 1 ? 0.05 : 0.002)), at.x, at.y);
    }, {passive: false});
    chart.addEventListener('dblclick', function (e) {
      e.preventDefault();
      var at = mapPoint(e.clientX, e.clientY);
      zoomAbout(2, at.x, at.y);
    });
    // A drag pans; a press and release without moving is a click.
    var dragFrom = null, moved = false;
    chart.addEventListener('mousedown', function (e) {
      if (e.button !== 0) return;
      dragFrom = {x: e.clientX, y: e.clientY};
      moved = false;
      e.preventDefault();
    });
    window.addEventListener('mousemove', function (e) {
      if (!dragFrom) return;
      var dx = e.clientX - dragFrom.x, dy = e.clientY - dragFrom.y;
      if (!moved && dx * dx + dy * dy < 16) return;
      moved = true;
      dragFrom = {x: e.clientX, y: e.clientY};
      panBy(dx, dy);
    });
    window.addEventListener('mouseup', function () { dragFrom = null; });
    // Touch: one finger pans, two pinch; the page itself does not zoom.
    var touches = null;
    function touchState(e) {
      var list = [];
      for (var i = 0; i < e.touches.length; ++i) {
        list.push({x: e.touches[i].clientX, y: e.touches[i].clientY});
      }
      return list;
    }
    chart.addEventListener('touchstart', function (e) {
      touches = touchState(e);
      moved = false;
    }, {passive: true});
    chart.addEventListener('touchmove', function (e) {
      e.preventDefault();
      var now = touchState(e);
      if (!touches || now.length !== touches.length) { touches = now; return; }
      if (now.length === 1) {
        var dx = now[0].x - touches[0].x, dy = now[0].y - touches[0].y;
        if (!moved && dx * dx + dy * dy < 16) return;
        panBy(dx, dy);
      } else if (now.length >= 2) {
        var before = Math.hypot(touches[1].x - touches[0].x, touches[1].y - touches[0].y);
        var after = Math.hypot(now[1].x - now[0].x, now[1].y - now[0].y);
        var mid = mapPoint((now[0].x + now[1].x) / 2, (now[0].y + now[1].y) / 2);
        if (before > 0 && after > 0) zoomAbout(after / before, mid.x, mid.y);
        panBy((now[0].x + now[1].x - touches[0].x - touches[1].x) / 2,
              (now[0].y + now[1].y - touches[0].y - touches[1].y) / 2);
      }
      moved = true;
      touches = now;
    }, {passive: false});
    chart.addEventListener('touchend', function (e) {
      touches = e.touches.length ? touchState(e) : null;
    });
    // A click or tap selects the nearest point shown within 16 pixels.
    chart.addEventListener('click', function (event) {
      if (moved) { moved = false; return; }
      if (xs === null) project();
      var at = mapPoint(event.clientX, event.clientY);
      var units = unitsPerPixel();
      var best = -1, bestDistance = Math.pow(16 * units, 2);
      for (var k = 0; k < view.length; ++k) {
        var r = view[k];
        var dx = xs[r] - at.x, dy = ys[r] - at.y, dd = dx * dx + dy * dy;
        if (dd < bestDistance) { bestDistance = dd; best = r; }
      }
      if (best >= 0) select(best, false);
    });
    window.addEventListener('resize', function () { chartWidth = 0; redraw(); });
  }

  var controls = document.getElementById('controls');
  controls.appendChild(chips);
  controls.hidden = false;
  document.getElementById('table').hidden = false;
  refresh();
  var sample = body.querySelector('tr:not(.pad)');
  if (sample) {
    var measured = sample.getBoundingClientRect().height;
    if (measured > 0 && Math.abs(measured - rowHeight) > 0.5) {
      rowHeight = measured;
      render();
    }
  }
  selectFromAddress();
  window.addEventListener('hashchange', selectFromAddress);
  // What the first keystroke needs, made once the page has loaded, in
  // slices between other tasks, so that no click waits long behind them.
  window.addEventListener('load', function () {
    (function slice() {
      if (!makeKeys(macsMade + 50000)) setTimeout(slice, 0);
    })();
  });
  // For the tests: the order of the sort, without a page of the rows.
  window.quorvelOverview = {sortedOrder: sortedOrder, macDigits: macDigits,
                            fold: fold, count: count, row: rowOf, map: map};
  document.documentElement.setAttribute('data-ready', 'true');
})();
