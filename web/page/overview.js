'use strict';

// The organisers' grid of rooms, pushed by the program over a WebSocket
// whenever it changed. The page decides nothing: it shows the rooms it is
// sent, in their order, and greys them out while it is not sure the program
// is there. Every text is set as text, never as markup.
(() => {
  const StaleMs = 3500;  // the program sends at least once a second
  const RetryMs = 1000;
  const Fields = ['room', 'clock', 'talk', 'delay', 'connection'];

  // The page's texts are written here in Japanese; a page served in another
  // language brings their translations (see the program's pagetexts.h).
  const texts = readTexts();
  function readTexts() {
    try {
      const t = JSON.parse(document.documentElement.dataset.texts || '{}');
      return t && typeof t === 'object' ? t : {};
    } catch (e) {
      return {};
    }
  }
  function qsTr(text) {
    const t = texts[text];
    return typeof t === 'string' ? t : text;
  }
  // %1 of a text, given as it stands (no $-patterns of replace()).
  const arg = (text, value) => text.replace('%1', () => String(value));

  // A page follows the interface's language: when the program speaks another
  // one than the page, it says so and the page loads again in it.
  const ownLanguage = document.documentElement.lang;
  function followLanguage(language) {
    if (typeof language === 'string' && language !== ownLanguage)
      location.reload();
  }

  const grid = document.getElementById('grid');
  const status = document.getElementById('status');
  let ws = null;
  let heard = 0;
  let rooms = [];
  let serverStatus = '';

  function liveUrl() {
    return (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/overview/live?lang='
      + encodeURIComponent(ownLanguage);
  }

  function newTile() {
    const tile = document.createElement('div');
    tile.className = 'tile';
    for (const f of Fields) {
      const span = document.createElement('span');
      span.className = f;
      tile.appendChild(span);
    }
    return tile;
  }

  // Columns that give each tile the most room, a little wider than high;
  // of two as large, the one with fewer empty places (as the window does).
  function columnsFor(count, width, height) {
    let best = 1;
    let bestSide = -1;
    let bestEmpty = 0;
    for (let c = 1; c <= Math.max(1, count); ++c) {
      const r = Math.ceil(count / c);
      const side = Math.min(width / c, (height / r) * 1.2);
      const empty = r * c - count;
      if (side > bestSide + 1e-6 || (side > bestSide - 1e-6 && empty < bestEmpty)) {
        bestSide = side;
        best = c;
        bestEmpty = empty;
      }
    }
    return best;
  }

  // Bands of the tile's height from the top, as in the window: the room,
  // the clock, the talk, the delay and the connection.
  const Shares = [0.17, 0.40, 0.15, 0.14, 0.14];
  let tileHeight = 0;

  // The largest size at which the text stands whole in its band, measured.
  function fit(span, k) {
    let px = Math.max(6, Math.floor(tileHeight * Shares[k] * 0.78));
    span.style.fontSize = `${px}px`;
    for (let tries = 0; tries < 8 && px > 6 && span.scrollWidth > span.clientWidth; ++tries) {
      px = Math.max(6, Math.min(px - 1, Math.floor((px * span.clientWidth) / span.scrollWidth)));
      span.style.fontSize = `${px}px`;
    }
  }

  function layOut() {
    const n = rooms.length;
    const w = grid.clientWidth - 16;
    const h = grid.clientHeight - 16;
    const c = columnsFor(n, w, h);
    const r = Math.max(1, Math.ceil(n / c));
    grid.style.gridTemplateColumns = `repeat(${c}, minmax(0, 1fr))`;
    grid.style.gridTemplateRows = `repeat(${r}, minmax(0, 1fr))`;
    tileHeight = Math.max(0, (h - 8 * (r - 1)) / r - 12);
    for (const tile of grid.children)
      [...tile.children].forEach(fit);
  }

  function show(message) {
    rooms = Array.isArray(message.rooms) ? message.rooms : [];
    serverStatus = typeof message.status === 'string' ? message.status : '';
    if (typeof message.conference === 'string' && message.conference)
      document.title = arg(qsTr('会議全体の一覧 — %1'), message.conference);
    const count = grid.children.length;
    while (grid.children.length > rooms.length)
      grid.removeChild(grid.lastChild);
    while (grid.children.length < rooms.length)
      grid.appendChild(newTile());
    if (count !== rooms.length)
      layOut();
    rooms.forEach((room, i) => {
      const tile = grid.children[i];
      const attention = ['over', 'silent', 'offline'].includes(room.attention) ? room.attention : '';
      const cls = attention ? `tile ${attention}` : 'tile';
      if (tile.className !== cls)
        tile.className = cls;
      tile.dataset.room = String(room.room ?? '');
      Fields.forEach((f, k) => {
        const text = String(room[f] ?? '');
        if (tile.children[k].textContent !== text) {
          tile.children[k].textContent = text;
          fit(tile.children[k], k);
        }
      });
      const colour = /^#[0-9a-fA-F]{6}$/.test(room.colour) ? room.colour : '#ffffff';
      tile.children[1].style.color = colour;
    });
    status.textContent = serverStatus;
  }

  function connect() {
    ws = new WebSocket(liveUrl());
    ws.onmessage = (e) => {
      heard = Date.now();
      grid.classList.remove('stale');
      let message;
      try {
        message = JSON.parse(e.data);
      } catch (err) {
        return;
      }
      if (message && message.language)
        followLanguage(message.language);
      if (message && message.type === 'overview')
        show(message);
      else if (status.textContent !== serverStatus)
        status.textContent = serverStatus;
    };
    ws.onclose = () => {
      ws = null;
      grid.classList.add('stale');
      status.textContent = qsTr('プログラムとの接続が切れました。つなぎ直しています…');
      setTimeout(connect, RetryMs);
    };
  }

  setInterval(() => {
    if (ws && heard && Date.now() - heard > StaleMs) {
      grid.classList.add('stale');
      status.textContent = qsTr('プログラムから応答がありません。');
    }
  }, 500);
  window.addEventListener('resize', layOut);
  connect();
})();
