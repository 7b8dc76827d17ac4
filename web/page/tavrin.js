'use strict';

// The clock of the timer's window, pushed by the program over a WebSocket.
// The page decides nothing: it shows each face it is sent, and shows no time
// at all while it is not sure the program is there. With a session's
// programme, the current and the next talk stand above the clock, and the
// chair's message to the speaker in a band of its own below the banners.
// Every text it is sent is set as text, never as markup.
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
  const talks = document.getElementById('talks');
  const talkLines = {
    current: document.getElementById('TalkCurrent'),
    next: document.getElementById('TalkNext'),
  };
  const pace = document.getElementById('Pace');
  const band = document.getElementById('message');
  const chair = document.getElementById('chair');
  const nextTalk = document.getElementById('NextTalk');
  const messageMenu = document.getElementById('MessageMenu');
  const sayPanel = document.getElementById('say');
  const presets = document.getElementById('presets');
  const messageText = document.getElementById('MessageText');
  const sendMessage = document.getElementById('SendMessage');
  const clearMessage = document.getElementById('ClearMessage');
  const chairButtons = () => [nextTalk, messageMenu, sendMessage, clearMessage, ...presets.children];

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

  // A page follows the interface's language: when the program speaks another
  // one than the page, it says so and the page loads again in it, its
  // address (a remote's secret) kept. A message half written waits until it
  // is sent or the panel is closed.
  const ownLanguage = document.documentElement.lang;
  let languageWanted = '';
  function followLanguage(language) {
    if (typeof language !== 'string' || language === ownLanguage)
      return;
    languageWanted = language;
    if (sayPanel.hidden || messageText.value === '')
      location.reload();
  }

  let remote = location.pathname.startsWith('/remote/');
  let ws = null;
  let seq = 0;
  let heard = 0;
  let live = false;
  let ever = false;
  let drops = 0;
  let session = null;      // the last session sent, null when none
  let shownSerial = -1;    // of the message in the band
  let offered = null;      // what the remote may do, null for a view
  let lastPress = '';      // what an answer that a press did nothing is about

  function liveUrl() {
    const path = remote ? location.pathname.replace(/\/+$/, '') + '/live' : '/live';
    return (location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + path
      + '?lang=' + encodeURIComponent(ownLanguage);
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
    for (const b of chairButtons())
      b.disabled = !on;
    if (!on) {
      if (was)
        document.body.dataset.drops = String(++drops);
      clock.textContent = '--:--';
      clock.classList.add('stale');
      banners.replaceChildren();
      // What the program sends again when it is back.
      showSession(null);
      showMessage(null);
      if (ever)
        say(qsTr('タイマーとの接続が切れました。再接続しています…'));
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

  function fillTalk(line, talk) {
    line.hidden = !talk;
    if (!talk)
      return;
    for (const key of ['start', 'code', 'presenter', 'title'])
      line.querySelector('.' + key).textContent = talk[key] || '';
  }

  function showSession(s) {
    session = s && s.loaded ? s : null;
    talks.hidden = !session;
    nextTalk.hidden = !session;
    if (session) {
      fillTalk(talkLines.current, session.current);
      fillTalk(talkLines.next, session.next);
      pace.textContent = session.pace || '';
      pace.hidden = !session.pace;
    }
    document.body.dataset.talk = session && session.current ? session.current.title : '';
    showChair();
  }

  // A text shown anew (the same text again included) flashes; one that is
  // only sent again, to a page that connects, does not.
  function showMessage(m) {
    const text = m ? m.text : '';
    band.hidden = text === '';
    band.textContent = text;
    document.body.dataset.message = text;
    if (text !== '' && m.serial !== shownSerial && shownSerial !== -1) {
      band.classList.remove('flash');
      void band.offsetWidth; // starts the animation again
      band.classList.add('flash');
    }
    if (text === '')
      band.classList.remove('flash');
    if (m)
      shownSerial = m.serial;
    showChair();
  }

  function sendToProgram(message) {
    if (!ws || !live)
      return;
    if (message.press)
      lastPress = message.press;
    ws.send(JSON.stringify(message));
  }

  // The message's buttons fold away, leaving the clock its room, once a
  // message has been sent.
  function openSay(open) {
    sayPanel.hidden = !open;
    messageMenu.setAttribute('aria-expanded', open ? 'true' : 'false');
    layout();
    if (!open && languageWanted)
      location.reload();
  }

  function speak(text) {
    sendToProgram({ message: text });
    openSay(false);
  }

  // A remote's own buttons for the chair: the next talk, the presets, a
  // free text and a clear.
  function offerRemote(r) {
    if (!remote)
      return;
    presets.replaceChildren(...r.presets.map((text) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'preset';
      b.textContent = text;
      b.disabled = !live;
      b.addEventListener('click', () => speak(text));
      return b;
    }));
    const canSay = r.maxLength > 0;
    messageMenu.hidden = !canSay;
    if (!canSay)
      openSay(false);
    messageText.maxLength = r.maxLength;
    nextTalk.parentElement.hidden = !r.nextTalk;
    offered = canSay || r.nextTalk ? r : null;
    showChair();
  }

  // The chair's buttons are there while a programme is loaded, or a message
  // is up to be cleared: without either, the remote is the two run buttons.
  function showChair() {
    chair.hidden = !remote || !offered || (!session && band.hidden);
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
    if (typeof m.seq === 'number')
      seq = m.seq;
    document.body.dataset.seq = String(seq);
    if (m.face)
      show(m.face);
    if (m.session)
      showSession(m.session);
    if (m.message)
      showMessage(m.message);
    if (m.remote)
      offerRemote(m.remote);
    if (m.language)
      followLanguage(m.language);
    if (m.ignored && lastPress === 'NextTalk')
      note(qsTr('押したときと今の講演か時計の状態が変わっていたため、何もしませんでした。表示を確かめてもう一度押してください。'));
    else if (m.ignored)
      note(qsTr('押したときとボタンの表示が変わっていたため、何もしませんでした。表示を確かめてもう一度押してください。'));
    if (typeof m.hint === 'string')
      note(m.hint);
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
      chair.hidden = true;
      note(qsTr('このリモート操作のアドレスは使えなくなりました（タイマーが再起動しました）。表示のみ続けます。'), true);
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
  //
  // What the session adds takes its room from the page before the clock is
  // placed, as the remote's buttons do: the chair's row above the buttons,
  // the message band above that (kept while a programme is loaded, so a
  // message coming up does not move the clock), and the talks in the room
  // above the clock.
  function layout() {
    const W = document.documentElement.clientWidth;
    let H = document.documentElement.clientHeight;
    const full = H;
    if (!buttons.hidden) {
      const row = Math.max(56, Math.round(H * 0.16));
      buttons.style.height = row + 'px';
      buttons.style.fontSize = Math.max(16, Math.min(row * 0.38, W * 0.07)) + 'px';
      H -= row;
    }
    if (!chair.hidden) {
      chair.style.fontSize = Math.max(15, Math.min(full * 0.03, W * 0.045)) + 'px';
      chair.style.bottom = (full - H) + 'px';
      H -= chair.offsetHeight;
    }
    if (session || !band.hidden) {
      const h = Math.max(32, Math.round(full * 0.12));
      band.style.height = h + 'px';
      band.style.bottom = (full - H) + 'px';
      band.style.fontSize = Math.max(14, Math.min(h * 0.6, W * 0.05)) + 'px';
      H -= h;
    }
    if (!talks.hidden)
      talks.style.fontSize = Math.max(11, Math.min(H / 6 / 3.9, W / 28)) + 'px';
    const pt = 4 / 3;
    // A page too flat for the talks above the clock moves the clock down.
    const top = talks.hidden ? H / 6 : Math.max(H / 6, talks.offsetHeight);
    clock.style.top = top + 'px';
    const clockHeight = fit(clock, (W / 4) * pt, W * 0.98, H * 0.55);
    const B = top + clockHeight;
    banners.style.top = B + 'px';
    for (const b of banners.children)
      fit(b, ((H - B) / 3) * pt, W * 0.98, (H - B) * 0.9);
  }

  for (const [name, b] of Object.entries(press))
    b.addEventListener('click', () => sendToProgram({ press: name, seq }));
  nextTalk.addEventListener('click', () => sendToProgram({ press: 'NextTalk', seq }));
  const sayTyped = () => {
    if (messageText.value.trim() !== '')
      speak(messageText.value);
  };
  messageMenu.addEventListener('click', () => openSay(sayPanel.hidden));
  sendMessage.addEventListener('click', sayTyped);
  messageText.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && !e.isComposing)
      sayTyped();
  });
  clearMessage.addEventListener('click', () => speak(''));
  band.addEventListener('animationend', () => band.classList.remove('flash'));
  buttons.hidden = !remote;
  document.body.dataset.live = '0';
  window.addEventListener('resize', layout);
  setInterval(watch, 250);
  layout();
  connect();
})();
