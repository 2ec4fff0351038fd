'use strict';
// The overview's table and map.  The rows are data (JSON in the element
// #data) and reach the page only as text nodes: nothing here parses markup.
// The table shows only the rows in view, so a survey of any size keeps the
// page quick; sorting and filtering work on an index of row numbers.
(function () {
  var dataElement = document.getElementById('data');
  var data = JSON.parse(dataElement.textContent);
  // Once parsed, the data's text and the rows shown without scripts are
  // only weight: megabytes of text that every layout of the page walks.
  dataElement.remove();
  var noScript = document.querySelector('noscript');
  if (noScript) noScript.remove();
  var rows = data.rows;
  var makers = data.makers;
  var count = rows.length;
  // Fields of a row.
  var KIND = 0, SSID = 1, MAC = 2, MAKER = 3, SNR = 4, SEEN = 5, LAT = 6,
      LON = 7, PAGE = 8, CHANNELS = 9, SECURITY = 10;
  var KIND_NAMES = ['Encrypted', 'Open', 'Ad-hoc'];
  var STYLES = ['green', 'ltgreen', 'yellow', 'orange', 'red'];

  function makerOf(row) { return row[MAKER] >= 0 ? makers[row[MAKER]] : ''; }
  function isHidden(ssid) { return ssid.trim() === ''; }
  function signalClass(row) {
    var snr = row[SNR], encrypted = row[KIND] === 0, colour = 0;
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

  // Sorting: each column's rank of each row, made when first asked for:
  // an integer, equal for equal values, NaN for a row without a value.
  // A sort then orders numbers packed as rank * SPAN + row number, which
  // the typed array sorts natively, far faster than with a comparator, and
  // which keeps rows of equal value in file order.
  var SPAN = 1;
  while (SPAN < count) SPAN *= 2;
  var ranks = [];
  function textRanks(texts) {
    var distinct = Array.from(new Set(texts)).sort();
    var rankOf = new Map();
    for (var d = 0; d < distinct.length; ++d) rankOf.set(distinct[d], d);
    var rank = new Float64Array(count);
    for (var i = 0; i < count; ++i) rank[i] = rankOf.get(texts[i]);
    return rank;
  }
  function rankOf(column) {
    if (ranks[column]) return ranks[column];
    var rank, i, row;
    if (column === 1 || column === 2 || column === 3 || column === 6 ||
        column === 10) {
      var texts = new Array(count);
      for (i = 0; i < count; ++i) {
        row = rows[i];
        texts[i] = column === 1 ? row[SSID].toLowerCase()
                 : column === 2 ? row[MAC].toLowerCase()
                 : column === 3 ? makerOf(row).toLowerCase()
                 : column === 10 ? row[SECURITY] : row[SEEN];
      }
      rank = textRanks(texts);
    } else {
      rank = new Float64Array(count);
      for (i = 0; i < count; ++i) {
        row = rows[i];
        switch (column) {
          case 0: rank[i] = row[KIND]; break;
          case 4: rank[i] = row[SNR]; break;
          case 5: rank[i] = row[CHANNELS] === '' ? NaN : parseInt(row[CHANNELS], 10); break;
          // Degrees in units of 1e-7, as the data holds them.
          case 7: rank[i] = row[LAT] === null ? NaN : Math.round(row[LAT] * 1e7); break;
          case 8: rank[i] = row[LON] === null ? NaN : Math.round(row[LON] * 1e7); break;
          case 9: rank[i] = Math.abs(row[PAGE]); break;
        }
      }
    }
    return (ranks[column] = rank);
  }

  var order = new Uint32Array(count);  // every row, in the sorted order
  for (var i = 0; i < count; ++i) order[i] = i;
  var sortColumn = -1, sortDown = false;
  function sortBy(column) {
    sortDown = column === sortColumn ? !sortDown : false;
    sortColumn = column;
    var rank = rankOf(column), sign = sortDown ? -1 : 1;
    // Rows without a value last either way: beyond every rank.
    var missing = 2e9;
    var packed = new Float64Array(count);
    for (var r = 0; r < count; ++r) {
      var value = rank[r];
      packed[r] = (value === value ? sign * value : missing) * SPAN + r;
    }
    packed.sort();
    for (var k = 0; k < count; ++k) {
      var p = packed[k];
      order[k] = p - Math.floor(p / SPAN) * SPAN;
    }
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

  // Filtering: the text against SSID, MAC and maker, and the kind.  The
  // search keys are one string, each row's lower-cased SSID, MAC and maker
  // each followed by a line feed, which a query (one line) never spans;
  // keyStarts[r] is where row r begins.  A keystroke is then a run of
  // indexOf over that one string, marking the rows it hits, and one walk
  // of the sorted order that keeps the marked rows: no row is built.
  var keys = null, keyStarts = new Uint32Array(count + 1);
  var keyParts = new Array(count), keysMade = 0, keyLength = 0;
  // Makes the keys of rows up to `end`, and the one string once all are.
  function makeKeys(end) {
    if (keys !== null) return;
    end = Math.min(end === undefined ? count : end, count);
    for (; keysMade < end; ++keysMade) {
      var row = rows[keysMade];
      var key = (row[SSID] + '\n' + row[MAC] + '\n' + makerOf(row) + '\n')
                    .toLowerCase();
      keyParts[keysMade] = key;
      keyStarts[keysMade] = keyLength;
      keyLength += key.length;
    }
    if (keysMade < count) return;
    keyStarts[count] = keyLength;
    keys = keyParts.join('');
    keyParts = null;
  }
  var kinds = new Uint8Array(count);
  for (var i = 0; i < count; ++i) kinds[i] = rows[i][KIND];
  var hits = new Uint8Array(count);
  var shown = new Uint32Array(count);
  function markHits(text) {
    makeKeys();
    hits.fill(0);
    var r = 0;
    for (var at = keys.indexOf(text); at >= 0;
         at = keys.indexOf(text, keyStarts[r + 1])) {
      while (keyStarts[r + 1] <= at) ++r;
      hits[r] = 1;
    }
  }
  var kind = -1, query = '';
  var view = order;  // the rows shown, in order
  function refresh() {
    if (query === '' && kind < 0) {
      view = order;
    } else {
      if (query !== '') markHits(query);
      var n = 0, k, r;
      if (query === '') {
        for (k = 0; k < count; ++k) {
          r = order[k];
          if (kinds[r] === kind) shown[n++] = r;
        }
      } else if (kind < 0) {
        for (k = 0; k < count; ++k) {
          r = order[k];
          if (hits[r] === 1) shown[n++] = r;
        }
      } else {
        for (k = 0; k < count; ++k) {
          r = order[k];
          if (hits[r] === 1 && kinds[r] === kind) shown[n++] = r;
        }
      }
      view = shown.subarray(0, n);
    }
    document.getElementById('shown').textContent =
        view.length === count ? count + ' networks'
                              : view.length + ' of ' + count + ' networks';
    box.scrollTop = 0;
    render();
  }

  // The rows in view, between two spacers that stand for the others.
  var box = document.getElementById('tablebox');
  var body = document.getElementById('rows');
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
    var row = rows[r], cells = tr.cells;
    tr.shows = r;
    cells[0].firstChild.className = signalClass(row);
    cells[0].lastChild.data = KIND_NAMES[row[KIND]];
    if (isHidden(row[SSID])) {
      cells[1].replaceChildren(element('em', 'hidden'));
    } else {
      cells[1].textContent = row[SSID];
    }
    cells[2].textContent = row[MAC];
    cells[3].textContent = makerOf(row);
    cells[4].textContent = String(row[SNR]);
    cells[5].textContent = row[CHANNELS];
    cells[6].textContent = row[SEEN];
    cells[7].textContent = row[LAT] === null ? '' : String(row[LAT]);
    cells[8].textContent = row[LON] === null ? '' : String(row[LON]);
    var target = pageLink(row[PAGE]);
    var number = String(Math.abs(row[PAGE]));
    if (target === null) {
      cells[9].textContent = number;
    } else {
      var a = element('a', number);
      a.setAttribute('href', target);
      cells[9].replaceChildren(a);
    }
    cells[10].textContent = row[SECURITY];
  }
  function render() {
    var first = Math.max(0, Math.floor(box.scrollTop / rowHeight) - PAD);
    var last = Math.min(view.length,
        first + Math.ceil(box.clientHeight / rowHeight) + 2 * PAD);
    var n = Math.max(0, last - first);
    if (body.firstChild !== above) body.replaceChildren(above, below);
    while (drawn.length < n) drawn.push(rowElement());
    for (var j = 0; j < n; ++j) {
      var tr = drawn[j];
      if (tr.shows !== view[first + j]) fill(tr, view[first + j]);
      if (tr.parentNode !== body) body.insertBefore(tr, below);
    }
    for (var extra = n; extra < drawn.length && drawn[extra].parentNode; ++extra) {
      body.removeChild(drawn[extra]);
      drawn[extra].shows = -1;
    }
    above.firstChild.style.height = first * rowHeight + 'px';
    below.firstChild.style.height = (view.length - first - n) * rowHeight + 'px';
  }
  var drawing = false;
  box.addEventListener('scroll', function () {
    if (drawing) return;
    drawing = true;
    requestAnimationFrame(function () { drawing = false; render(); });
  });

  // A column head sorts at a click, or at Enter or Space once focused.
  var head = document.querySelector('#table thead');
  var heads = head.querySelectorAll('th');
  for (var t = 0; t < heads.length; ++t) heads[t].tabIndex = 0;
  head.addEventListener('click', function (e) {
    var th = e.target.closest('th');
    if (th) sortBy(Number(th.getAttribute('data-column')));
  });
  head.addEventListener('keydown', function (e) {
    var th = e.target.closest('th');
    if (th && (e.key === 'Enter' || e.key === ' ')) {
      e.preventDefault();
      sortBy(Number(th.getAttribute('data-column')));
    }
  });
  var filter = document.getElementById('filter');
  filter.addEventListener('input', function () {
    query = filter.value.trim().toLowerCase();
    refresh();
  });
  var buttons = document.querySelectorAll('.kinds button');
  for (var b = 0; b < buttons.length; ++b) {
    buttons[b].addEventListener('click', function (e) {
      kind = Number(e.currentTarget.getAttribute('data-kind'));
      for (var j = 0; j < buttons.length; ++j) {
        buttons[j].setAttribute('aria-pressed',
            String(buttons[j] === e.currentTarget));
      }
      refresh();
    });
  }

  // The map: a click or tap shows the nearest point's details.
  var chart = document.getElementById('chart');
  var popup = document.getElementById('popup');
  var mark = document.getElementById('mark');
  var xs = null, ys = null;
  function project() {
    var m = data.map;
    xs = new Float64Array(count);
    ys = new Float64Array(count);
    for (var i = 0; i < count; ++i) {
      var row = rows[i];
      if (row[LAT] === null) { xs[i] = NaN; continue; }
      xs[i] = (row[LON] * m.cos - m.left) * m.scale;
      ys[i] = (m.top - row[LAT]) * m.scale;
    }
  }
  function show(r, event) {
    var row = rows[r];
    var list = element('dl');
    function item(name, value) {
      list.appendChild(element('dt', name));
      list.appendChild(element('dd', value));
    }
    item('SSID', isHidden(row[SSID]) ? '(hidden)' : row[SSID]);
    item('MAC', row[MAC]);
    item('Maker', makerOf(row) || 'unknown');
    item('SNR', String(row[SNR]));
    item('First seen', row[SEEN]);
    item('Kind', KIND_NAMES[row[KIND]]);
    item('Security', row[SECURITY]);
    popup.replaceChildren(list);
    popup.hidden = false;
    var area = chart.parentNode.getBoundingClientRect();
    var x = event.clientX - area.left + 12, y = event.clientY - area.top + 12;
    popup.style.left = Math.max(0, Math.min(x, area.width - popup.offsetWidth)) + 'px';
    popup.style.top = y + 'px';
    mark.setAttribute('cx', xs[r]);
    mark.setAttribute('cy', ys[r]);
  }
  if (chart && data.map) {
    chart.parentNode.appendChild(popup);
    chart.addEventListener('click', function (event) {
      if (xs === null) project();
      var point = chart.createSVGPoint();
      point.x = event.clientX;
      point.y = event.clientY;
      var at = point.matrixTransform(chart.getScreenCTM().inverse());
      var units = chart.viewBox.baseVal.width / chart.getBoundingClientRect().width;
      var best = -1, bestDistance = Math.pow(16 * units, 2);
      for (var i = 0; i < count; ++i) {
        var dx = xs[i] - at.x, dy = ys[i] - at.y, d = dx * dx + dy * dy;
        if (d < bestDistance) { bestDistance = d; best = i; }
      }
      if (best < 0) {
        popup.hidden = true;
        mark.setAttribute('cx', -50);
        return;
      }
      show(best, event);
    });
  }

  document.getElementById('controls').hidden = false;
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
  // What the first keystroke needs, made once the page has loaded, in
  // slices between other tasks, so that no click waits long behind them.
  window.addEventListener('load', function () {
    (function slice() {
      makeKeys(keysMade + 5000);
      if (keys === null) setTimeout(slice, 0);
    })();
  });
  document.documentElement.setAttribute('data-ready', 'true');
})();
