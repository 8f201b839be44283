// A hostile stand-in for the cooperative server, for the client's tests: it
// speaks just enough HTTP and websocket (by hand, with Node's own modules) to
// get a client connected, and then answers with what no real server sends.
//
// Each socket.io handshake opens the next case of the list that
// GET /test/cases gives, in order; the case decides the handshake's reply, the
// websocket upgrade's reply or the frames sent once the websocket is open,
// after which the server ends the connection. The last case sends a few
// hundred malformed socket.io frames in valid websocket frames (made from a
// seed, the same every run), then the event "error" with the message
// "the hostile frames are over". The first upload is answered with a reply
// far larger than any file record, later ones with JSON nested too deep.
'use strict';

const crypto = require('crypto');
const http = require('http');

const kWebSocketGuid = '258EAFA5-E914-47DA-95CA-C5AB0DC85B11';
const kLastMessage = 'the hostile frames are over';

// A websocket frame as the server writes it; every field can be wrong.
function frame(opcode, payload, options = {}) {
  const body = Buffer.isBuffer(payload) ? payload : Buffer.from(payload, 'utf8');
  const fin = options.fin === false ? 0 : 0x80;
  const rsv = (options.rsv || 0) << 4;
  const length = options.length !== undefined ? options.length : body.length;
  const head = [fin | rsv | opcode];
  const mask = options.mask ? 0x80 : 0;
  if (options.wide === 64 || length > 0xffff) {
    const big = Buffer.alloc(9);
    big[0] = mask | 127;
    big.writeBigUInt64BE(BigInt(length), 1);
    head.push(...big);
  } else if (options.wide === 16 || length > 125) {
    head.push(mask | 126, (length >> 8) & 0xff, length & 0xff);
  } else {
    head.push(mask | length);
  }
  if (options.mask) head.push(1, 2, 3, 4);
  return Buffer.concat([Buffer.from(head), body]);
}

const text = (payload, options) => frame(0x1, payload, options);
const closeFrame = frame(0x8, Buffer.from([0x03, 0xe8]));

// A small generator of the same numbers every run (mulberry32).
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// What the server sends as the client expects it, one argument per event.
const user = { userId: 'u1', name: 'Ann', email: 'YW5u', color: 'ff0010', online: true };
const room = {
  roomId: 'r1', title: 'Stone', creationTime: 3000000000, lastActivityTime: 1, color: '010203',
  users: [{ userId: 'u1', email: 'YW5u', role: 'master', entered: true }],
  slots: [{ slotId: 'tab', filePath: '', fileSize: 0, checkSum: '', slotType: 'tab' }],
  files: [{ fileId: 'f1', fileName: 'a.mp4', groupId: 'g1' }],
};
const events = {
  'error': { msg: 'refused' },
  'signed-in': { userId: 'u1', users: [user], rooms: [room] },
  'user-signed-up': user,
  'user-signed-in': 'u1',
  'user-disconnected': 'u2',
  'room-user-data-changed': room,
  'room-user-list-changed': room,
  'room-user-presence-changed': room,
  'room-user-role-changed': room,
  'room-slot-list-changed': room,
  'room-title-changed': room,
  'room-files-updated': room,
  'leaved-room': { roomId: 'r1', userId: 'u2' },
  'room-published': { roomId: 'r1', userId: 'u2', slotId: '0', data: 'ZA==' },
  'mouse-moved': { roomId: 'r1', userId: 'u2', slotId: '0', x: '0.5', y: 2 },
  'user-to-room-notified': { roomId: 'r1', senderUserId: 'u1', recipientUserId: 'u1', lastActivityTime: 5 },
};
const event = (name, argument) => '5:::' + JSON.stringify(argument === undefined ? { name } : { name, args: [argument] });

// Values of every kind that a field can wrongly hold.
const oddValues = [null, true, 0, -1, 1e308, -1e308, 4294967296, 1.5, '', 'x'.repeat(70000), '\u0000', '\ud83d\ude00',
  [], [null], {}, { a: [] }, '-1000', 'NaN', '1e999', 'Infinity'];

// The argument with one value somewhere in it replaced, or one key gone.
function mutateValue(value, next) {
  if (Array.isArray(value) && value.length > 0 && next() < 0.7) {
    const copy = value.slice();
    const at = Math.floor(next() * copy.length);
    copy[at] = mutateValue(copy[at], next);
    return copy;
  }
  if (value && typeof value === 'object' && !Array.isArray(value) && next() < 0.8) {
    const keys = Object.keys(value);
    if (keys.length === 0) return oddValues[Math.floor(next() * oddValues.length)];
    const copy = Object.assign({}, value);
    const key = keys[Math.floor(next() * keys.length)];
    if (next() < 0.2) delete copy[key];
    else copy[key] = mutateValue(copy[key], next);
    return copy;
  }
  return oddValues[Math.floor(next() * oddValues.length)];
}

// The frame's text cut, with a character changed, added or doubled; always
// valid UTF-8, so that the websocket itself stays open.
function mutateText(payload, next) {
  const at = Math.floor(next() * payload.length);
  const characters = ':{}[]",0123456789\\u\u00e9\u20ac\ud83d\ude00 5a';
  const pick = () => {
    const index = Math.floor(next() * (characters.length - 1));
    // A surrogate pair stays whole.
    return characters.charCodeAt(index) >= 0xd800 && characters.charCodeAt(index) < 0xdc00
      ? characters.substr(index, 2) : characters.charCodeAt(index) >= 0xdc00 ? 'x' : characters[index];
  };
  switch (Math.floor(next() * 5)) {
    case 0: return payload.slice(0, at);
    case 1: return payload.slice(0, at) + pick() + payload.slice(at + 1);
    case 2: return payload.slice(0, at) + pick() + payload.slice(at);
    case 3: return payload.slice(0, at) + payload.slice(at, at + 8).repeat(3) + payload.slice(at);
    default: return payload.slice(0, at) + payload.slice(at + 1);
  }
}

// Frames of the socket.io layer: none of them is a disconnect ("0:"), which
// would end the session before the rest.
function socketIoFrames(seed) {
  const next = random(seed);
  const frames = [
    '', ':', '5', '5:', '5::', '5:::', '9:::x', '5:x::{}', '5:99999999999999999999::{}', '5:::{', '5:::null',
    '5:::[]', '5:::"name"', '5:::{"name":5}', '5:::{"name":"error"}', '5:::{"name":"error","args":{}}',
    '5:::{"name":"error","args":[]}', '5:::{"name":"error","args":[null]}', '5:::{"name":"unknown","args":[1]}',
    '4:::{', '4:::' + '['.repeat(1000000), '5:::' + '['.repeat(1000000), '5:::{"name":"error","args":' + '['.repeat(1000000),
    '7:::reason+advice', '7:::', '6:::1+[]', '3:::text', '1::', '2::', '8::',
    event('signed-in'), event('signed-in', {}), event('mouse-moved', { roomId: 'r1', userId: 'u2', slotId: '0', x: 'NaN' }),
  ];
  // A valid sign-in first, so that the room events reach the room list.
  frames.push(event('signed-in', events['signed-in']));
  const names = Object.keys(events);
  for (let round = 0; round < 20; ++round) {
    for (const name of names) {
      frames.push(event(name, mutateValue(events[name], next)));
      frames.push(mutateText(event(name, events[name]), next));
    }
  }
  return frames.filter((payload) => !/^0:/.test(payload));
}

// The cases in the order of the handshakes that open them.
const cases = [
  // The handshake's reply.
  { name: 'handshake: no HTTP at all', handshake: (socket) => socket.end('\u0000\u00ff garbage\r\n\r\n') },
  { name: 'handshake: a reply far too long', handshake: (socket) => {
    socket.write('HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n');
    socket.end('s1:60:60:websocket' + ' '.repeat(1 << 20));
  } },
  { name: 'handshake: a header line without end', handshake: (socket) => socket.end('HTTP/1.1 200 OK\r\nX: ' + 'y'.repeat(200000)) },
  { name: 'handshake: a body of another form', handshake: (socket) => socket.end('HTTP/1.1 200 OK\r\n\r\n::::\u0000:') },
  { name: 'handshake: a session id with a path in it', handshake: (socket) => socket.end('HTTP/1.1 200 OK\r\n\r\n../../x?y:60:60:websocket') },
  { name: 'handshake: an endless heartbeat', handshake: (socket) => socket.end('HTTP/1.1 200 OK\r\n\r\ns1:99999999999999999999:60:websocket') },
  { name: 'handshake: status 200 without a status text or body', handshake: (socket) => socket.end('HTTP/1.1 200\r\n\r\n') },
  // The websocket upgrade's reply.
  { name: 'upgrade: a wrong accept key', upgrade: (socket) => socket.end(upgradeReply('AAAA')) },
  { name: 'upgrade: status 200 instead of 101', upgrade: (socket) => socket.end('HTTP/1.1 200 OK\r\n\r\nhello') },
  { name: 'upgrade: no HTTP at all', upgrade: (socket) => socket.end('\u0081\u0005hello') },
  // Frames once the websocket is open.
  { name: 'frame: reserved bits set', frames: [text('1::', { rsv: 7 })] },
  { name: 'frame: an unknown data opcode', frames: [frame(0x3, '1::')] },
  { name: 'frame: an unknown control opcode', frames: [frame(0xb, '')] },
  { name: 'frame: masked by the server', frames: [text('1::', { mask: true })] },
  { name: 'frame: a continuation with nothing to continue', frames: [frame(0x0, '1::')] },
  { name: 'frame: a fragmented ping', frames: [frame(0x9, 'p', { fin: false })] },
  { name: 'frame: a ping of 126 bytes', frames: [frame(0x9, 'p'.repeat(126))] },
  { name: 'frame: a close of one byte', frames: [frame(0x8, Buffer.from([0x03]))] },
  { name: 'frame: a close with code 999', frames: [frame(0x8, Buffer.from([0x03, 0xe7]))] },
  { name: 'frame: text that is not UTF-8', frames: [text(Buffer.from([0x35, 0x3a, 0x3a, 0x3a, 0xc3, 0x28]))] },
  { name: 'frame: text announcing 2^62 bytes', frames: [text('', { length: 2 ** 62, wide: 64 })] },
  { name: 'frame: text announcing 2^63 bytes and more', frames: [text('', { length: 2n ** 64n - 1n, wide: 64 })] },
  { name: 'frame: a short length written long', frames: [text('1::', { wide: 64 }), text('2::', { wide: 16 })] },
  { name: 'frame: a message started, then another begun', frames: [text('5:::{', { fin: false }), text('"x"}')] },
  { name: 'frame: a message announced longer than the connection', frames: [text('', { length: 1000 }), Buffer.from('5:::')] },
  { name: 'frame: half a header', frames: [Buffer.from([0x81])] },
  { name: 'frame: binary and pong between events', frames: [frame(0x2, '5:::{"name":"error","args":[{"msg":"b"}]}'), frame(0xa, 'x'), text('2::')] },
  { name: 'frame: an empty text', frames: [text('')] },
  // The socket.io layer, in valid frames.
  { name: 'socket.io: malformed frames', frames: null },
];

function upgradeReply(accept) {
  return 'HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
         'Sec-WebSocket-Accept: ' + accept + '\r\n\r\n';
}

module.exports = function serve(listen) {
  let handshakes = 0;
  let uploads = 0;
  const server = http.createServer((req, res) => {
    if (req.method === 'GET' && req.url === '/test/cases') {
      res.setHeader('Content-Type', 'application/json');
      return res.end(JSON.stringify(cases.map((each) => each.name)));
    }
    if (req.method === 'GET' && req.url === '/test/frames') {
      res.setHeader('Content-Type', 'application/json');
      return res.end(JSON.stringify({ frames: socketIoFrames(717).length }));
    }
    if (req.url === '/files/uploads') {
      // The first upload gets a reply that never stops growing, until the
      // client hangs up or 64 MiB have gone, its start a proper file record;
      // later ones a short reply of arrays nested a million deep.
      req.resume();
      res.writeHead(201, { 'Content-Type': 'application/json' });
      if (uploads++ > 0) return req.on('end', () => res.end('['.repeat(1000000)));
      const chunk = Buffer.alloc(1 << 16, 0x20);
      let sent = 0;
      const more = () => {
        while (sent < 64 << 20) {
          sent += chunk.length;
          if (!res.write(sent === chunk.length ? '{"fileId":"f","fileName":"a","groupId":"g"}' : chunk))
            return res.once('drain', more);
        }
        res.end();
      };
      req.on('end', more);
      res.on('close', () => { sent = Infinity; });
      return;
    }
    if (req.method === 'POST' && req.url.startsWith('/socket.io/1/')) {
      const index = Math.min(handshakes++, cases.length - 1);
      if (cases[index].handshake) return cases[index].handshake(req.socket);
      res.setHeader('Content-Type', 'text/plain');
      return res.end('case' + index + ':60:60:websocket,xhr-polling');
    }
    res.statusCode = 404;
    res.end();
  });
  server.on('upgrade', (req, socket) => {
    const match = /\/websocket\/case(\d+)$/.exec(req.url);
    const current = match ? cases[Number(match[1])] : undefined;
    if (!current) return socket.destroy();
    if (current.upgrade) return current.upgrade(socket);
    const accept = crypto.createHash('sha1').update(req.headers['sec-websocket-key'] + kWebSocketGuid).digest('base64');
    socket.write(upgradeReply(accept));
    const frames = current.frames ||
      socketIoFrames(717).map((payload) => text(payload)).concat([text(event('error', { msg: kLastMessage }))]);
    // Whatever the client makes of the frames, the connection then ends.
    socket.on('error', () => {});
    socket.on('data', () => {});
    for (const each of frames) socket.write(each);
    socket.end(closeFrame);
  });
  listen(server);
};
