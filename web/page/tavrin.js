'use strict';

// The clock of the timer's window, pushed by the program over a WebSocket.
// The page decides nothing: it shows each face it is sent, and shows no time
// at all while it is not sure the program is there.
(() => {
  const StaleMs = 3000;  // the program sends at least once a second
  const RetryMs = 1000;

  const clock = document.getElementById('clock');
  const banners = document.getElementById('banners');
  const buttons = document.getElementById('buttons');
  const status = document.getElementById('status');
  const press = {
    StartReset: document.getElementById('StartReset'),
    StopContinue: document.getElementById('StopContinue'),
  };

  let remote = location.pathname.startsWith('/remote/');
  let ws = null;
  let seq = 0;
  let heard = 0;
  let live = false;
  let ever = false;
  let drops = 0;

  function liveUrl() {
    const path = remote ? location.pathname.replace(/\/+$/, '') + '/live' : '/live';
    return (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + path;
  }

  function say(text) {
    status.textContent = text;
  }

  // A message over the live clock: for a few seconds, or for good.
  let standing = '';
  let noteTimer = 0;
  function note(text, forGood) {
    if (forGood)
      standing = text;
    say(text);
    status.classList.add('notice');
    clearTimeout(noteTimer);
    if (!forGood) {
      noteTimer = setTimeout(() => {
        say(standing);
        status.classList.toggle('notice', standing !== '');
      }, 4000);
    }
  }

  function setLive(on) {
    const was = live;
    live = on;
    document.body.dataset.live = on ? '1' : '0';
    status.classList.toggle('live', on);
    if (on && standing)
      say(standing);
    for (const b of Object.values(press))
      b.disabled = !on;
    if (!on) {
      if (was)
        document.body.dataset.drops = String(++drops);
      clock.textContent = '--:--';
      clock.classList.add('stale');
      banners.replaceChildren();
      if (ever)
        say('タイマーとの接続が切れました。再接続しています…');
      layout();
    }
  }

  function show(face) {
    clock.textContent = face.text;
    clock.style.color = face.colour;
    clock.classList.remove('stale');
    banners.replaceChildren(...face.banners.map((b) => {
      const e = document.createElement('div');
      e.className = 'banner';
      e.textContent = b.caption;
      e.style.background = b.back;
      e.style.color = b.fore;
      return e;
    }));
    const names = ['StartReset', 'StopContinue'];
    face.buttons.forEach((b, i) => {
      const e = press[names[i]];
      e.textContent = b.caption;
      e.style.background = b.face;
      e.style.color = b.fore;
    });
    layout();
  }

  function receive(event) {
    let m;
    try {
      m = JSON.parse(event.data);
    } catch (e) {
      return;
    }
    heard = performance.now();
    seq = m.seq;
    document.body.dataset.seq = String(seq);
    if (m.face)
      show(m.face);
    if (m.ignored)
      note('押したときとボタンの表示が変わっていたため、何もしませんでした。表示を確かめてもう一度押してください。');
    ever = true;
    if (!live)
      setLive(true);
  }

  function closed(event) {
    ws = null;
    // A remote address from before the program's last start holds an old
    // secret: the page goes on as a plain view of the clock.
    if (remote && event && event.code === 1008) {
      remote = false;
      buttons.hidden = true;
      note('このリモート操作のアドレスは使えなくなりました（タイマーが再起動しました）。表示のみ続けます。', true);
    }
    setLive(false);
    setTimeout(connect, RetryMs);
  }

  function connect() {
    ws = new WebSocket(liveUrl());
    ws.onmessage = receive;
    ws.onclose = closed;
  }

  // A connection that has gone quiet is as good as dropped, whatever the
  // network stack believes.
  function watch() {
    if (!live || performance.now() - heard < StaleMs)
      return;
    if (ws) {
      ws.onclose = null;
      ws.onmessage = null;
      ws.close();
    }
    closed(null);
  }

  function fit(element, px, maxWidth, maxHeight) {
    element.style.fontSize = px + 'px';
    const w = element.offsetWidth;
    const h = element.offsetHeight;
    const scale = Math.min(1, w ? maxWidth / w : 1, h ? maxHeight / h : 1);
    if (scale < 1)
      element.style.fontSize = (px * scale) + 'px';
    return element.offsetHeight;
  }

  // The window's layout on the page's size: the clock at W/4 points from
  // H/6 down, the banners right under it at a third of the height left, in
  // points. A shape the window never has (a phone held upright, a wide
  // strip) shrinks the text until it fits.
  function layout() {
    const W = document.documentElement.clientWidth;
    let H = document.documentElement.clientHeight;
    if (!buttons.hidden) {
      const row = Math.max(56, Math.round(H * 0.16));
      buttons.style.height = row + 'px';
      buttons.style.fontSize = Math.max(16, Math.min(row * 0.38, W * 0.07)) + 'px';
      H -= row;
    }
    const pt = 4 / 3;
    const top = H / 6;
    clock.style.top = top + 'px';
    const clockHeight = fit(clock, (W / 4) * pt, W * 0.98, H * 0.55);
    const B = top + clockHeight;
    banners.style.top = B + 'px';
    for (const b of banners.children)
      fit(b, ((H - B) / 3) * pt, W * 0.98, (H - B) * 0.9);
  }

  for (const [name, b] of Object.entries(press)) {
    b.addEventListener('click', () => {
      if (ws && live)
        ws.send(JSON.stringify({ press: name, seq }));
    });
  }
  buttons.hidden = !remote;
  document.body.dataset.live = '0';
  window.addEventListener('resize', layout);
  setInterval(watch, 250);
  layout();
  connect();
})();
