// A stand-in for the cooperative server in the client's tests: socket.io 0.9
// rooms and users kept in memory, and the file endpoints. Prints "PORT n"
// once it listens on 127.0.0.1 at a free port.
//
//   node server.js            the server
//   node server.js stall      answers the handshake slowly, then never opens the websocket
//   node server.js refuse-ws  answers the handshake, then refuses the websocket
//   node server.js drop-upload closes every upload's connection without an answer
//   node server.js padded-reply stores uploads and answers each with its record and 2 MiB of blanks
//   node server.js sign-in-silent never answers a sign-in
//   node server.js sign-in-close closes the connection upon a sign-in
//   node server.js tls CERT KEY the server over TLS (https:// and wss://)
//   node server.js ipv6       the server on the IPv6 loopback address ::1
//   node server.js hostile    malformed replies and frames (hostile.js)
//   node server.js flood      answers the first sign-in, then floods it (below)
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const https = require('https');
const os = require('os');
const path = require('path');

const mode = process.argv[2] || 'normal';

function listen(server) {
  server.listen(0, mode === 'ipv6' ? '::1' : '127.0.0.1', () => {
    process.stdout.write('PORT ' + server.address().port + '\n');
  });
}

if (mode === 'hostile') {
  require('./hostile')(listen);
  return;
}

if (mode === 'stall' || mode === 'refuse-ws') {
  const server = http.createServer((req, res) => {
    // The header and the body leave in two writes, apart in time.
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    res.flushHeaders();
    setTimeout(() => res.end('late123:60:60:websocket,xhr-polling'), 300);
  });
  server.on('upgrade', (req, socket) => {
    if (mode === 'refuse-ws') socket.destroy();
    // stall: the socket stays open and silent
  });
  listen(server);
  return;
}

const express = require('express');
const multer = require('multer');
const sio = require('socket.io');

// Inside the test's own scratch folder where it has one: a test that ends the
// server with SIGKILL leaves no uploads behind in the shared temporary folder.
const uploadsDir = fs.mkdtempSync(path.join(process.env.TEST_TMPDIR || os.tmpdir(), 'coop-test-files-'));
process.on('exit', () => fs.rmSync(uploadsDir, { recursive: true, force: true }));
process.on('SIGTERM', () => process.exit(0));

const app = express();
const files = new Map();  // fileId -> { path, fileName, groupId }
let uploadRequests = 0;

app.post('/files/uploads', (req, res, next) => {
  uploadRequests += 1;
  if (mode === 'drop-upload') {
    req.on('end', () => req.socket.destroy());
    req.resume();
    return;
  }
  next();
}, multer({ dest: uploadsDir }).single('file'), (req, res) => {
  if (!req.file) return res.status(400).json({ msg: 'no file part' });
  const fileId = crypto.randomBytes(6).toString('hex');
  // The form's header bytes are UTF-8; multer hands them over as Latin-1.
  const fileName = Buffer.from(req.file.originalname, 'latin1').toString('utf8');
  // The first file of a data item starts a group of its own, as the real
  // server does; later files name the group they join.
  const groupId = req.body.groupId || 'g' + crypto.randomBytes(4).toString('hex');
  const record = { fileId, fileName, groupId };
  files.set(fileId, Object.assign({ path: req.file.path }, record));
  if (mode === 'padded-reply')
    return res.status(201).type('application/json').send(JSON.stringify(record) + ' '.repeat(2 << 20));
  res.status(201).json(record);
});

// A held file's download waits, silent, until the file is let go.
const held = new Set();
app.get('/test/hold/:fileId', (req, res) => {
  held.add(req.params.fileId);
  res.json({ held: held.size });
});
app.get('/test/release/:fileId', (req, res) => {
  held.delete(req.params.fileId);
  res.json({ held: held.size });
});

app.get('/files/:fileId/:fileName', (req, res) => {
  const file = files.get(req.params.fileId);
  if (!file || file.fileName !== req.params.fileName) return res.sendStatus(404);
  const send = () => (held.has(file.fileId) ? setTimeout(send, 20) : res.sendFile(file.path));
  send();
});

app.get('/test/uploads', (req, res) => res.json({ uploads: uploadRequests }));
// Every event the clients sent, as the server read it.
const received = [];
app.get('/test/received', (req, res) => res.json(received));

const server = mode === 'tls'
  ? https.createServer({ cert: fs.readFileSync(process.argv[3]), key: fs.readFileSync(process.argv[4]) }, app)
  : http.createServer(app);
const io = sio.listen(server, { log: false });

const users = new Map();    // userId -> user
const sockets = new Map();  // userId -> Set of sockets
const rooms = new Map();    // roomId -> room
let counter = 0;
const newId = (prefix) => prefix + (++counter);

function userJson(user) {
  return { userId: user.userId, name: user.name, email: user.email, color: user.color, online: user.online };
}

function roomJson(room) {
  return {
    roomId: room.roomId, title: room.title, creationTime: room.creationTime,
    lastActivityTime: room.lastActivityTime, color: room.color,
    users: room.members.map((m) => ({ userId: m.userId, email: users.get(m.userId).email, role: m.role,
                                     entered: m.entered })),
    slots: room.slots, files: room.files,
  };
}

// The connections of the user with that e-mail are dropped, as a lost
// network drops them; the number dropped is the answer.
app.get('/test/drop/:email', (req, res) => {
  const user = [...users.values()].find((u) => u.emailText === req.params.email);
  const dropped = user ? [...(sockets.get(user.userId) || [])] : [];
  for (const socket of dropped) {
    sockets.get(user.userId).delete(socket);
    socket.disconnect();
  }
  res.json({ dropped: dropped.length });
});

const roleNames = ['guest', 'listener', 'master'];
const tokens = new Map();  // e-mail -> the token last sent to it
app.get('/test/token/:email', (req, res) => res.json({ token: tokens.get(req.params.email) || '' }));

function memberOf(room, userId) {
  return userId ? room.members.find((m) => m.userId === userId) : undefined;
}

function hasRole(room, userId, allowed) {
  const member = memberOf(room, userId);
  return !!member && allowed.includes(member.role);
}

// What a role does not allow is refused, as the real server does, however
// the client came to ask.
function refuse(socket) {
  socket.emit('error', { msg: 'Not allowed for your role in the room' });
}

function toUser(userId, name, payload) {
  for (const socket of sockets.get(userId) || []) socket.emit(name, payload);
}

function toMembers(room, name, payload, except) {
  for (const member of room.members)
    for (const socket of sockets.get(member.userId) || [])
      if (socket !== except) socket.emit(name, payload);
}

function roomChanged(room, name) {
  room.lastActivityTime = Date.now();
  toMembers(room, name, roomJson(room));
}

// The first signed-in connection gets "wrong-token-entered" 5,000 times
// with an "error" of its own text after every 250th, then the connection is
// dropped, as a lost network drops it; later sign-ins are answered as usual.
let flooded = false;
function flood(socket) {
  flooded = true;
  for (let i = 1; i <= 5000; ++i) {
    socket.emit('wrong-token-entered');
    if (i % 250 === 0) socket.emit('error', { msg: 'Flood ' + i });
  }
  socket.disconnect();
}

io.sockets.on('connection', (socket) => {
  const dispatch = socket.$emit;
  socket.$emit = function (name, ...args) {
    if (name !== 'disconnect') received.push({ name, args });
    return dispatch.apply(this, arguments);
  };

  socket.on('sign-up', (data) => {
    const email = Buffer.from(data.email, 'base64').toString();
    for (const user of users.values())
      if (user.emailText === email) return socket.emit('error', { msg: 'This e-mail is taken' });
    const user = { userId: newId('u'), name: data.name, email: data.email, emailText: email,
                   password: data.password, color: data.color, online: false };
    users.set(user.userId, user);
    socket.emit('signed-up');
    socket.broadcast.emit('user-signed-up', userJson(user));
  });

  socket.on('sign-in', (data) => {
    if (mode === 'sign-in-silent') return;
    if (mode === 'sign-in-close') return socket.disconnect();
    const email = Buffer.from(data.email || '', 'base64').toString();
    const user = [...users.values()].find((u) => u.emailText === email && u.password === data.password);
    if (!user) return socket.emit('error', { msg: 'Wrong e-mail or password' });
    socket.userId = user.userId;
    user.online = true;
    if (!sockets.has(user.userId)) sockets.set(user.userId, new Set());
    sockets.get(user.userId).add(socket);
    const mine = [...rooms.values()].filter((r) => r.members.some((m) => m.userId === user.userId));
    socket.emit('signed-in', { userId: user.userId, users: [...users.values()].map(userJson),
                               rooms: mine.map(roomJson) });
    socket.broadcast.emit('user-signed-in', user.userId);
    if (mode === 'flood' && !flooded) flood(socket);
  });

  socket.on('sign-out', () => {
    if (socket.userId && sockets.has(socket.userId)) sockets.get(socket.userId).delete(socket);
    socket.userId = undefined;
  });

  socket.on('create-room', (data) => {
    if (data.userId !== socket.userId) return socket.emit('error', { msg: 'Not signed in' });
    const room = { roomId: newId('r'), title: data.title, creationTime: data.creationTime,
                   lastActivityTime: Date.now(), color: data.color,
                   members: [{ userId: data.userId, role: 'master', entered: true }], slots: [], files: [],
                   states: new Map() };
    rooms.set(room.roomId, room);
    roomChanged(room, 'room-user-list-changed');
  });

  socket.on('invite-users-by-email', (data) => {
    const room = rooms.get(data.roomId);
    if (!room) return;
    if (!memberOf(room, socket.userId)) return refuse(socket);
    for (const encoded of data.emails) {
      const email = Buffer.from(encoded, 'base64').toString();
      const user = [...users.values()].find((u) => u.emailText === email);
      if (user && !room.members.some((m) => m.userId === user.userId))
        room.members.push({ userId: user.userId, role: 'listener', entered: false });
    }
    roomChanged(room, 'room-user-list-changed');
  });

  socket.on('enter-room', (data) => {
    const room = rooms.get(data.roomId);
    const member = room && room.members.find((m) => m.userId === data.userId);
    if (!member) return;
    member.entered = true;
    roomChanged(room, 'room-user-presence-changed');
  });

  // A member inside the room takes over as master; the room's former master
  // becomes a listener. Other role requests of members are only recorded; a
  // request from outside the room, from a member who has not entered, or for
  // somebody else, is refused.
  socket.on('change-user-role', (data) => {
    const room = rooms.get(data.roomId);
    if (!room) return;
    const member = memberOf(room, socket.userId);
    if (!member || !member.entered || data.userId !== socket.userId || !roleNames.includes(data.role))
      return refuse(socket);
    if (data.role !== 'master') return;
    for (const other of room.members) if (other.role === 'master') other.role = 'listener';
    member.role = 'master';
    roomChanged(room, 'room-user-role-changed');
  });

  // Only the master leads the room's view and files.
  socket.on('room-publish', (data) => {
    const room = rooms.get(data.roomId);
    if (!room) return;
    if (!hasRole(room, socket.userId, ['master'])) return refuse(socket);
    room.states.set(data.slotId, { userId: data.userId, data: data.data });
    toMembers(room, 'room-published',
              { roomId: data.roomId, userId: data.userId, slotId: data.slotId, data: data.data }, socket);
  });

  // A member whose tab has just been laid out from the slots asks for the
  // latest state published for each of them.
  socket.on('request-room-slots-state', (data) => {
    const room = rooms.get(data.roomId);
    if (!room || !memberOf(room, socket.userId)) return;
    for (const [slotId, state] of room.states)
      socket.emit('room-published', { roomId: room.roomId, userId: state.userId, slotId, data: state.data });
  });

  socket.on('mouse-move', (data) => {
    const room = rooms.get(data.roomId);
    if (!room) return;
    if (!hasRole(room, socket.userId, ['master', 'listener'])) return refuse(socket);
    toMembers(room, 'mouse-moved', data, socket);
  });

  socket.on('add-file-to-room', (data) => {
    const room = rooms.get(data.roomId);
    if (!room) return;
    if (!hasRole(room, socket.userId, ['master'])) return refuse(socket);
    for (const file of files.values())
      if (file.groupId === data.fileGroupId && !room.files.some((f) => f.fileId === file.fileId))
        room.files.push({ fileId: file.fileId, fileName: file.fileName, groupId: file.groupId });
    roomChanged(room, 'room-files-updated');
  });

  // A member asks another member of the room for attention.
  socket.on('notify-user-in-room', (data) => {
    const room = rooms.get(data.roomId);
    if (!room) return;
    if (!memberOf(room, socket.userId) || !memberOf(room, data.recipientUserId)) return refuse(socket);
    room.lastActivityTime = Date.now();
    toUser(data.recipientUserId, 'user-to-room-notified',
           { roomId: room.roomId, senderUserId: socket.userId, recipientUserId: data.recipientUserId,
             lastActivityTime: room.lastActivityTime });
  });

  // The token goes "by e-mail": the tests read it from /test/token.
  socket.on('create-temporary-token', (data) => {
    const email = Buffer.from(data.email || '', 'base64').toString();
    const user = [...users.values()].find((u) => u.emailText === email);
    if (!user) return socket.emit('error', { msg: 'Unknown e-mail' });
    user.token = crypto.randomBytes(4).toString('hex');
    tokens.set(email, user.token);
    socket.emit('temporary-token-was-send-to-email');
  });

  socket.on('enter-temporary-token', (data) => {
    const email = Buffer.from(data.email || '', 'base64').toString();
    const user = [...users.values()].find((u) => u.emailText === email);
    if (!user || !user.token || user.token !== data.token) return socket.emit('wrong-token-entered');
    user.token = undefined;
    tokens.delete(email);
    user.password = data.newPassword;
    socket.emit('temporary-token-successfully-entered');
  });

  socket.on('add-files-to-room', (data) => {
    const room = rooms.get(data.roomId);
    if (!room) return;
    if (!hasRole(room, socket.userId, ['master'])) return refuse(socket);
    for (const groupId of data.files)
      for (const file of files.values())
        if (file.groupId === groupId && !room.files.some((f) => f.fileId === file.fileId))
          room.files.push({ fileId: file.fileId, fileName: file.fileName, groupId: file.groupId });
    roomChanged(room, 'room-files-updated');
  });

  socket.on('change-slot-list-in-room', (data) => {
    const room = rooms.get(data.roomId);
    if (!room) return;
    if (!hasRole(room, socket.userId, ['master'])) return refuse(socket);
    room.slots = data.slotIds.map((slotId, i) => ({
      slotId, filePath: data.filePaths[i], fileSize: data.fileSizes[i], checkSum: data.checkSums[i],
      slotType: data.slotTypes[i],
    }));
    roomChanged(room, 'room-slot-list-changed');
  });

  socket.on('remove-file-from-room', (data) => {
    const room = rooms.get(data.roomId);
    if (!room) return;
    if (!hasRole(room, socket.userId, ['master'])) return refuse(socket);
    room.files = room.files.filter((f) => f.groupId !== data.fileGroupId);
    roomChanged(room, 'room-files-updated');
  });

  socket.on('disconnect', () => {
    const userId = socket.userId;
    if (!userId || !sockets.has(userId)) return;
    sockets.get(userId).delete(socket);
    if (sockets.get(userId).size === 0) {
      users.get(userId).online = false;
      io.sockets.emit('user-disconnected', userId);
    }
  });
});

listen(server);
