'use strict';

// The whole session for the timekeeper's phone: every talk with its planned
// and actual start, its minutes and how far over or under it ran, pushed by
// the program whenever the programme changes. Read-only: this page sends
// nothing. Every text is set as text, never as markup.
(() => {
  const StaleMs = 3000; // the program sends at least once a second
  const RetryMs = 1000;

  const clock = document.getElementById('clock');
  const status = document.getElementById('status');
  const name = document.getElementById('SessionName');
  const room = document.getElementById('SessionRoom');
  const pace = document.getElementById('Pace');
  const band = document.getElementById('message');
  const empty = document.getElementById('empty');
  const before = document.getElementById('before');
  const after = document.getElementById('after');
  const table = document.getElementById('ProgrammeList');
  const body = table.tBodies[0];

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

  let ws = null;
  let heard = 0;
  let live = false;
  let ever = false;
  let drops = 0;

  function setText(element, text) {
    element.textContent = text || '';
    element.hidden = !text;
  }

  function cell(row, key, text) {
    const td = document.createElement('td');
    td.className = key;
    td.textContent = text || '';
    row.appendChild(td);
    return td;
  }

  function talkRow(t) {
    const row = document.createElement('tr');
    row.classList.toggle('current', t.current);
    row.classList.toggle('cancelled', t.cancelled);
    row.classList.toggle('held', t.length !== '');
    if (t.current)
      row.setAttribute('aria-current', 'true');
    cell(row, 'planned', t.planned);
    // Put before and after the text on a phone's card, by the style sheet.
    cell(row, 'actual', t.actual).dataset.label = qsTr('開始');
    cell(row, 'code', t.code);
    cell(row, 'presenter', t.presenter);
    const title = cell(row, 'title', t.title);
    if (t.untaken) {
      const why = document.createElement('div');
      why.className = 'untaken';
      why.textContent = '⚠ ' + t.untaken;
      title.appendChild(why);
    }
    cell(row, 'minutes', t.cancelled ? qsTr('中止') : t.minutes).dataset.unit = qsTr('分');
    const over = cell(row, 'over', t.over);
    over.classList.toggle('late', t.over.startsWith('+'));
    over.classList.toggle('early', t.over.startsWith('\u2212'));
    return row;
  }

  function showProgramme(p) {
    name.textContent = p.loaded && p.name ? p.name : qsTr('プログラム表');
    setText(room, p.loaded ? p.room : '');
    setText(pace, p.loaded ? p.pace : '');
    table.hidden = !p.loaded;
    body.replaceChildren(...p.talks.map(talkRow));
    const rest = p.total - p.first - p.talks.length;
    setText(before, p.first > 0 ? arg(qsTr('（前の %1 件は省略しています）'), p.first) : '');
    setText(after, rest > 0 ? arg(qsTr('（あと %1 件は省略しています）'), rest) : '');
    document.body.dataset.talks = String(p.talks.length);
  }

  function setLive(on) {
    const was = live;
    live = on;
    document.body.dataset.live = on ? '1' : '0';
    status.classList.toggle('live', on);
    if (!on) {
      if (was)
        document.body.dataset.drops = String(++drops);
      clock.textContent = '--:--';
      clock.classList.add('stale');
      if (ever)
        status.textContent = qsTr('タイマーとの接続が切れました。再接続しています…');
    }
  }

  function receive(event) {
    let m;
    try {
      m = JSON.parse(event.data);
    } catch (e) {
      return;
    }
    heard = performance.now();
    if (m.language)
      followLanguage(m.language);
    if (m.face) {
      clock.textContent = m.face.text;
      clock.style.color = m.face.colour;
      clock.classList.remove('stale');
    }
    if (m.message)
      setText(band, m.message.text);
    if (m.programme)
      showProgramme(m.programme);
    // A program with no programme sends none.
    empty.hidden = !table.hidden;
    ever = true;
    if (!live)
      setLive(true);
  }

  function closed() {
    ws = null;
    setLive(false);
    setTimeout(connect, RetryMs);
  }

  function connect() {
    ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/programme/live?lang='
                       + encodeURIComponent(ownLanguage));
    ws.onmessage = receive;
    ws.onclose = closed;
  }

  function watch() {
    if (!live || performance.now() - heard < StaleMs)
      return;
    if (ws) {
      ws.onclose = null;
      ws.onmessage = null;
      ws.close();
    }
    closed();
  }

  document.body.dataset.live = '0';
  setInterval(watch, 250);
  connect();
})();
