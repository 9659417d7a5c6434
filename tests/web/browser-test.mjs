// Serves the browser build on 127.0.0.1, opens it in headless Chromium and
// checks the game's start: the loading bar, the play button, the click that
// starts the game and the main menu; then the same page with the data
// package served slowly, in pieces, whose real byte counts the bar follows
// up to the play button and the game; a damaged and a missing package, which
// are traced as errors while the loading screen goes on waiting; and, with
// the backend's test pattern, that frames advance, that pointer and keyboard
// input reach the program at their positions. Sound starts only after the
// first click, as browsers require, and the main menu's music is heard. The
// test's pages are hosted on a portal, whose statistics module the driver
// serves; the page as shipped names none, and a start with it asks nothing
// outside. The pages must log no error but the ones their case expects.
//
// Then the page as scripts/static-server sends it, over a network throttled
// to 8 Mbit/s and 40 ms: the loading picture from the first paint, the bar
// rising while any byte arrives, the play button soon after the last byte,
// the compressed copies, the program's own size, and the canvas fitting
// resized windows. The summary prints these figures.
//
//   node browser-test.mjs <folder with index.html, morvanis-web.js and morvanis.data>
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(process.argv[2] || '.');
const chromiumPath = process.env.MORVANIS_CHROMIUM || '/usr/bin/chromium';
const W = 640, H = 480;
const BACKGROUND = 0x1e3a8a;
// The game's start screens.
const STAGE = 0x1f3b4d, EMBER = 0xe07a3f;
// The start menu's night sky in the top-left corner at 640 x 480.
const START_SKY = 0x6c4345;
// The loading bar's fill runs along this row between these columns.
const BAR_Y = 340, BAR_LEFT = 158, BAR_RIGHT = 482;
// The slow page gets the real data package in pieces, a pause between them.
const PACKAGE_PIECES = 8, PACKAGE_PAUSE_MS = 500;
let packageBytes = null;  // read once the build is known to be there
let programBytes = 0;     // the program and its script, which come before the package
let packageDone = 0;      // when the last slow piece went out
let bytesSent = 0;
// The package starts to flow once the test has seen the loading screen, so a
// slow start of the program cannot hide the bar's progress.
let releasePackage;
const packageGate = new Promise((resolve) => { releasePackage = resolve; });

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };

// Pages that are the real page with the package fetched from elsewhere, all
// hosted on a portal whose statistics module the driver serves (below).
const variants = { '/slow.html': 'slow/morvanis.data', '/damaged.html': 'damaged/morvanis.data',
                   '/missing.html': 'missing/morvanis.data', '/paced.html': 'paced/morvanis.data',
                   '/portal.html': 'morvanis.data' };
const PORTAL_MODULE = 'https://api.quindle.invalid/statistics/module.bin';
// The paced page's package comes whole, this long after it is asked for:
// the bar stands part-way meanwhile, however slowly pictures are taken.
const PACED_DELAY_MS = 1500;

function serve() {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    if (variants[name]) {
      const page = fs.readFileSync(path.join(root, 'index.html'), 'utf8')
        .replace('<meta name="morvanis-data" content="morvanis.data">',
                 `<meta name="morvanis-data" content="${variants[name]}">`)
        .replace('<meta name="morvanis-portal-module" content="">',
                 `<meta name="morvanis-portal-module" content="${PORTAL_MODULE}">`);
      res.writeHead(200, { 'Content-Type': 'text/html' }).end(page);
      return;
    }
    if (name === '/slow/morvanis.data') {
      const size = packageBytes.length, piece = Math.ceil(size / PACKAGE_PIECES);
      res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': size });
      const next = () => {
        const end = Math.min(bytesSent + piece, size);
        res.write(packageBytes.subarray(bytesSent, end));
        bytesSent = end;
        if (end < size) { setTimeout(next, PACKAGE_PAUSE_MS); return; }
        packageDone = Date.now();
        res.end();
      };
      packageGate.then(() => setTimeout(next, PACKAGE_PAUSE_MS));
      return;
    }
    if (name === '/paced/morvanis.data') {
      setTimeout(() => res.writeHead(200, { 'Content-Type': 'application/octet-stream',
                                            'Content-Length': packageBytes.length }).end(packageBytes),
                 PACED_DELAY_MS);
      return;
    }
    if (name === '/damaged/morvanis.data') {
      const damaged = Buffer.from(packageBytes);
      damaged[damaged.length >> 1] ^= 0x10;
      res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': damaged.length })
        .end(damaged);
      return;
    }
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                         'Content-Length': fs.statSync(file).size });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Just enough PNG for a browser screenshot: 8-bit RGB or RGBA, not interlaced.
function decodePng(buffer) {
  let at = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString('ascii', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('unexpected PNG layout');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error('unexpected PNG colour type ' + body[9]);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return { width, height, at: (x, y) => {
    const i = (y * width + x) * channels;
    return (out[i] << 16) | (out[i + 1] << 8) | out[i + 2];
  } };
}

function near(actual, expected, tolerance = 3) {
  for (const shift of [16, 8, 0]) {
    if (Math.abs(((actual >> shift) & 255) - ((expected >> shift) & 255)) > tolerance) return false;
  }
  return true;
}

const hex = (v) => '#' + v.toString(16).padStart(6, '0');
let passed = 0, failed = 0;
function check(name, ok, detail) {
  if (ok) ++passed; else ++failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${ok || !detail ? '' : ': ' + detail}`);
}

async function main() {
  for (const file of ['index.html', 'morvanis-web.js', 'morvanis.data']) {
    if (!fs.existsSync(path.join(root, file))) throw new Error(`no browser build in ${root}: ${file} is missing`);
  }
  packageBytes = fs.readFileSync(path.join(root, 'morvanis.data'));
  programBytes = fs.statSync(path.join(root, 'morvanis-web.wasm')).size + fs.statSync(path.join(root, 'morvanis-web.js')).size;
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync',
           // A headless browser may let sound start unasked; a player's asks for a gesture first.
           '--autoplay-policy=user-gesture-required'],
  });
  const errors = [];
  try {
    // expectedErrors: patterns of the console errors this page's case calls
    // for; those seen go to the page's `expected` list instead of failing.
    // Without `routed` the page reaches the network as a player's would.
    // programArguments: the program's command line, handed over as only a
    // script that runs before the page's can (an address cannot).
    const open = async (address, expectedErrors = [], { routed = true, programArguments = null } = {}) => {
      // A window of the stage's size: the canvas fills it at scale 1.
      const page = await browser.newPage({ viewport: { width: W, height: H }, hasTouch: true });
      const log = [], expected = [];
      const error = (text) => {
        if (expectedErrors.some((e) => e.test(text))) expected.push(text); else errors.push(`${address}: ${text}`);
      };
      page.on('console', (m) => { if (m.type() === 'error') error(m.text()); else log.push(m.text()); });
      page.on('pageerror', (e) => error(String(e)));
      page.on('requestfailed', (r) => error(`request failed: ${r.url()} (${r.failure()?.errorText})`));
      // The portal's statistics module: nothing outside is reached, so its
      // configured host is served here with a stand-in module; any other
      // outside host is refused and counted.
      // (The driver tries the routes added last first.)
      const portalRequests = [], foreignRequests = [];
      if (routed) {
        await page.route(/^https?:\/\/(?!127\.0\.0\.1[:/])/, (route) => {
          foreignRequests.push(route.request().url());
          route.fulfill({ status: 204, headers: { 'Access-Control-Allow-Origin': '*' } });
        });
        await page.route(/^https:\/\/api\.quindle\.invalid\//, (route) => {
          portalRequests.push(route.request().url());
          route.fulfill({ status: 200, body: 'stand-in module', headers: { 'Access-Control-Allow-Origin': '*' } });
        });
      } else {
        page.on('request', (r) => {
          if (/^https?:/.test(r.url()) && !r.url().startsWith(base + '/')) foreignRequests.push(r.url());
        });
      }
      if (programArguments) await page.addInitScript((list) => { window.morvanisArguments = list; }, programArguments);
      await page.goto(base + address);
      const canvas = page.locator('#canvas');
      const shot = async () => decodePng(await canvas.screenshot());
      // Waits (up to 100 pictures apart by pauseMs) until the canvas picture
      // passes `test`, or fails `until`.
      const waitFor = async (test, { pauseMs = 200, until = () => true } = {}) => {
        let picture = null;
        for (let i = 0; i < 100; ++i) {
          picture = await shot();
          if (picture.width === W && picture.height === H && test(picture)) return [true, picture];
          if (picture.width === W && picture.height === H && !until(picture)) break;
          await page.waitForTimeout(pauseMs);
        }
        return [false, picture];
      };
      return { address, page, canvas, log, expected, shot, waitFor, portalRequests, foreignRequests };
    };
    await checkGame(await open('/paced.html'));
    await checkPackage(await open('/slow.html'));
    await Promise.all([
      checkFailure(await open('/damaged.html', [/^error: data package: damaged \(checksum mismatch\)$/]),
                   'the damaged package', 'error: data package: damaged (checksum mismatch)'),
      checkFailure(await open('/missing.html', [/^error: cannot load missing\/morvanis\.data: HTTP 404$/,
                                                /^Failed to load resource: .* 404/]),
                   'the missing package', 'error: cannot load missing/morvanis.data: HTTP 404'),
    ]);
    await checkPattern(await open('/index.html', [], { programArguments: ['--test-pattern'] }));
    await checkAddressOptions(await open('/index.html?arg=--input&arg=/dev/urandom&arg=--frames&arg=1&' +
                                         'arg=--headless&arg=--help&arg=--test-pattern'));
    await checkPortalParameter(await open('/portal.html?quindle_api_path=' +
                                          encodeURIComponent('https://api.quindle.invalid@evil.test/module.bin')));
    await checkWithoutPortal(await open('/index.html', [], { routed: false }), errors);
    await checkServedPage(browser, errors);
    await checkHandover(browser, errors);
    await measureFigures(browser, errors);
    await playLevels(await open('/index.html'));
  } finally {
    await browser.close();
    server.close();
  }
  check('the pages logged no error but the expected ones', errors.length === 0, errors.join(' | '));
}

// The page's audio context as the SDL backend made it: "suspended" until the
// page has had a gesture, then "running"; "none" before the device opens.
const audioState = (page) => page.evaluate(() => {
  const sdl = window.Module && window.Module.SDL2;
  return sdl && sdl.audioContext ? sdl.audioContext.state : 'none';
});
async function waitForAudio(page) {
  let state = 'none';
  for (let i = 0; i < 50 && state !== 'running'; ++i) {
    state = await audioState(page);
    if (state !== 'running') await page.waitForTimeout(100);
  }
  return [state === 'running', state];
}
// The loudest RMS of the program's audio output over about a second, read by
// an analyser hung on the backend's output node.
const musicLevel = (page) => page.evaluate(async () => {
  const sdl = window.Module.SDL2;
  const node = sdl.audio && sdl.audio.scriptProcessorNode;
  if (!node) return -1;
  const analyser = sdl.audioContext.createAnalyser();
  analyser.fftSize = 2048;
  node.connect(analyser);
  const samples = new Float32Array(analyser.fftSize);
  let best = 0;
  for (let i = 0; i < 20; ++i) {
    await new Promise((r) => setTimeout(r, 50));
    analyser.getFloatTimeDomainData(samples);
    let sum = 0;
    for (const v of samples) sum += v * v;
    best = Math.max(best, Math.sqrt(sum / samples.length));
  }
  node.disconnect(analyser);
  return best;
});

// The share of the loading bar that is filled.
function barShare(p) {
  let filled = 0;
  for (let x = BAR_LEFT; x <= BAR_RIGHT; ++x) if (near(p.at(x, BAR_Y), EMBER)) ++filled;
  return filled / (BAR_RIGHT - BAR_LEFT + 1);
}
// The play button covers the bar's middle.
const playButton = (p) => near(p.at(300, BAR_Y), EMBER) && near(p.at(340, 260), EMBER);

async function checkGame({ page, canvas, log, waitFor, portalRequests, foreignRequests }) {
  const [loading, first] = await waitFor((p) => near(p.at(4, 4), STAGE));
  check('the loading screen shows', loading, first ? `corner ${hex(first.at(4, 4))}` : 'no picture');
  if (!loading) return;
  // Picture by picture, up to the play button.
  const seen = [];
  const [rising] = await waitFor((p) => {
    seen.push(barShare(p).toFixed(2));
    return barShare(p) > 0.2 && !playButton(p);
  }, { pauseMs: 0, until: (p) => !playButton(p) });
  check('the loading bar rises', rising, `bar ${seen.join(' ')}`);
  const [button, shown] = await waitFor(playButton);
  check('the play button shows once the bar is full', button, `pixel ${hex(shown.at(300, BAR_Y))}`);
  if (!button) return;

  // Browsers start no sound before the first gesture on the page.
  // Only meaningful while the page has had no user activation: the driver
  // sometimes grants one before any input of ours.
  const before = await audioState(page);
  const activated = await page.evaluate(() => navigator.userActivation && navigator.userActivation.hasBeenActive);
  check('no sound plays before the first click', activated || before !== 'running',
        activated ? '' : before);
  const box = await canvas.boundingBox();
  await page.mouse.click(box.x + 320, box.y + 240);
  const [menu, after] = await waitFor((p) => near(p.at(4, 4), START_SKY));
  check('the click on the play button starts the game and reaches the main menu', menu,
        `corner ${hex(after.at(4, 4))}`);
  const [running, state] = await waitForAudio(page);
  check('the sound starts after the first click', running, state);
  const level = await musicLevel(page);
  check('the main menu\'s music is heard', level > 1e-4, `level ${level}`);
  const audioLines = log.filter((l) => /audio/i.test(l) && /error|fail/i.test(l));
  check('the console shows no audio error', audioLines.length === 0, audioLines.join(' | '));
  check('the start-up trace is printed', log.some((l) => l.startsWith('Start: Morvanis (')) &&
        log.includes('CONFIG::preloader, true') && log.includes('CONFIG::android, false'), log.slice(0, 5).join(' | '));
  check('the loading ran through the store', log.includes('Asset Count: 6 (0.42MB)'));
  check('the portal\'s statistics module loads from its default address and connects',
        portalRequests.length === 1 && log.includes('portal (offline): statistics module connected'),
        portalRequests.join(' | '));
  check('no other outside address is asked for', foreignRequests.length === 0, foreignRequests.join(' | '));
  await page.close();
}

// Options in the address are ignored, and said so: the game starts as a
// player's does, up to its play button.
async function checkAddressOptions({ page, waitFor, log }) {
  const [button, shown] = await waitFor(playButton);
  check('options in the address leave the game to start as usual', button,
        shown ? `pixel ${hex(shown.at(300, BAR_Y))}, corner ${hex(shown.at(2, 2))}` : 'no picture');
  check('options in the address are refused in the console',
        log.some((l) => l.startsWith('Morvanis: the options in the address are ignored (--input /dev/urandom --frames 1')),
        log.slice(0, 5).join(' | '));
  await page.close();
}

// A page address naming another host for the portal's module loads the
// default instead, and the foreign host is never asked.
async function checkPortalParameter({ page, waitFor, log, portalRequests, foreignRequests }) {
  const [button] = await waitFor(playButton);
  if (button) {
    const box = await page.locator('#canvas').boundingBox();
    await page.mouse.click(box.x + 320, box.y + 240);
    for (let i = 0; i < 50 && portalRequests.length === 0; ++i) await page.waitForTimeout(200);
  }
  check('a portal address on another host is refused for the default one',
        portalRequests.length === 1 && foreignRequests.length === 0,
        `portal ${portalRequests.join(' | ')}; foreign ${foreignRequests.join(' | ')}`);
  await page.close();
}

// The page as shipped names no portal: a start to the main menu asks
// nothing of the network beyond the page's own server, says so once in the
// trace, and the console shows no error.
async function checkWithoutPortal({ address, page, waitFor, log, foreignRequests }, errors) {
  const [button] = await waitFor(playButton);
  let menu = false;
  if (button) {
    const box = await page.locator('#canvas').boundingBox();
    await page.mouse.click(box.x + 320, box.y + 240);
    [menu] = await waitFor((p) => near(p.at(4, 4), START_SKY));
    // Long enough for a module request to have failed, were one made.
    await page.waitForTimeout(1000);
  }
  const own = errors.filter((e) => e.startsWith(address + ': '));
  const traced = log.filter((l) => l === 'portal: not configured, no statistics module is loaded');
  check('a start with no portal configured reaches the main menu, fetches nothing outside and shows no console error',
        menu && foreignRequests.length === 0 && own.length === 0,
        `menu ${menu}; outside ${foreignRequests.join(' | ')}; errors ${own.join(' | ')}`);
  check('a start with no portal configured traces that once', traced.length === 1, `${traced.length} lines`);
  await page.close();
}

async function checkPackage({ page, canvas, log, shot, waitFor }) {
  const [loading] = await waitFor((p) => near(p.at(4, 4), STAGE));
  check('the page with a slow data package shows the loading screen', loading);
  releasePackage();
  if (!loading) return;
  // While the package arrives the bar follows its byte counts, short of full,
  // and no play button shows.
  const size = packageBytes.length;
  const shares = [];
  let early = false, ahead = false;
  // The bar counts the program's bytes too, which are all in by now.
  const arrivedShare = () => (programBytes + bytesSent) / (programBytes + size);
  while (!packageDone) {
    const p = await shot();
    // Early only if the package was still partial when the picture was done:
    // its last piece may go out while the picture is taken.
    if (playButton(p) && !packageDone) early = true;
    const share = barShare(p);
    // The bar shows at most what had arrived when the picture was taken.
    if (share > arrivedShare() + 0.02) ahead = true;
    shares.push(share);
    await page.waitForTimeout(150);
  }
  const partial = shares.filter((v) => v > 0.05 && v < 0.9);
  const shown = shares.map((v) => v.toFixed(2)).join(' ');
  check('the bar shows the share of the package downloaded', partial.length > 0, shown);
  check('the bar never runs ahead of the download', !ahead, shown);
  check('the bar only rises', shares.every((v, i) => i === 0 || v >= shares[i - 1] - 0.01), shown);
  check('no play button before the package is whole', !early);
  const [button] = await waitFor(playButton);
  check('the play button shows once the package is whole', button);
  if (!button) return;

  // The program carries no level data of its own: the game gets it from the package.
  const box = await canvas.boundingBox();
  await page.mouse.click(box.x + 320, box.y + 240);
  const [menu, after] = await waitFor((p) => near(p.at(4, 4), START_SKY));
  check('the game loads from the package through the store and reaches the main menu', menu &&
        log.includes('Asset Count: 6 (0.42MB)'), `corner ${hex(after.at(4, 4))}`);
  await page.close();
}

// A package that cannot be used: its error is traced, and the loading screen
// goes on waiting without a play button.
async function checkFailure({ page, expected, waitFor }, what, traced) {
  const [loading] = await waitFor((p) => near(p.at(4, 4), STAGE));
  check(`the page with ${what} shows the loading screen`, loading);
  let seen = false;
  for (let i = 0; i < 100 && !seen; ++i) {
    seen = expected.includes(traced);
    if (!seen) await page.waitForTimeout(100);
  }
  check(`${what} is traced as an error`, seen, expected.join(' | '));
  // Long enough for the bar to fill and the button to show, were the download whole.
  await page.waitForTimeout(3000);
  const [waiting, p] = await waitFor((p) => near(p.at(4, 4), STAGE));
  check(`the loading screen goes on waiting after ${what}`, waiting && !playButton(p));
  await page.close();
}

async function checkPattern({ page, canvas, waitFor }) {
  const [shown, first] = await waitFor((p) => near(p.at(2, 2), BACKGROUND));
  check('the canvas shows the web pattern', shown,
        first ? `${first.width}x${first.height}, corner ${hex(first.at(2, 2))}` : 'no picture');
  if (shown) {
    const bars = [[W / 16, 0xffffff], [W * 3 / 16, 0xffff00], [W * 11 / 16, 0xff0000], [W * 15 / 16, 0x000000]];
    const wrong = bars.filter(([x, c]) => !near(first.at(x, H / 4), c));
    check('the colour bars are in place', wrong.length === 0,
          wrong.map(([x]) => `x=${x}: ${hex(first.at(x, H / 4))}`).join(', '));

    const lane = (p) => { let s = ''; for (let x = 0; x < W; x += 4) s += near(p.at(x, H * 5 / 8 + 8), 0xffffff) ? '1' : '0'; return s; };
    const before = lane(first);
    const [moved] = await waitFor((p) => lane(p) !== before);
    check('frames advance', moved);

    const box = await canvas.boundingBox();
    await page.mouse.move(box.x + 100, box.y + 400);
    await page.mouse.down();
    const [pressed, down] = await waitFor((p) => near(p.at(100, 400), 0xffffff));
    check('a press reaches the program at its position', pressed, `pixel ${hex(down.at(100, 400))}`);
    // The click was the gesture that lets the page start sound.
    const [sounding, audio] = await waitFor((p) => near(p.at(W - 8, 8), 0x00c000));
    check('the audio device pulls from the program', sounding, `pixel ${hex(audio.at(W - 8, 8))}`);
    await page.mouse.up();
    const [released, up] = await waitFor((p) => near(p.at(100, 400), 0xff8000));
    check('a release reaches the program', released, `pixel ${hex(up.at(100, 400))}`);

    // A tap is the same pointer: it ends released where the finger lifted.
    await page.touchscreen.tap(box.x + 500, box.y + 420);
    const [tapped, tap] = await waitFor((p) => near(p.at(500, 420), 0xff8000));
    check('a touch reaches the program at its position', tapped, `pixel ${hex(tap.at(500, 420))}`);

    // The window losing and regaining focus (the app's deactivate and activate).
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    const [blurred, blur] = await waitFor((p) => near(p.at(320, 10), 0x808080));
    check('losing the focus reaches the program', blurred, `pixel ${hex(blur.at(320, 10))}`);
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));
    const [focused, focus] = await waitFor((p) => near(p.at(320, 10), BACKGROUND));
    check('regaining the focus reaches the program', focused, `pixel ${hex(focus.at(320, 10))}`);

    await page.keyboard.down('KeyA');
    // Key code 65 draws a strip 260 pixels long along the bottom.
    const [keyed, key] = await waitFor((p) => near(p.at(255, H - 2), 0xffff00) && near(p.at(265, H - 2), BACKGROUND));
    check('a key press arrives with its desktop key code', keyed,
          `pixels ${hex(key.at(255, H - 2))} ${hex(key.at(265, H - 2))}`);
    await page.keyboard.up('KeyA');
  }
  await page.close();
}

// The page as the project's own server sends it, through a throttled network.
const THROTTLE = { offline: false, latency: 40, downloadThroughput: 8e6 / 8, uploadThroughput: 8e6 / 8 };
const MB = 1048576;
const figures = [];

function startStaticServer() {
  const script = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../scripts/static-server');
  const child = spawn('python3', [script, root, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let text = '';
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`static-server ended (${code})`)));
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const line = text.match(/^(http:\/\/127\.0\.0\.1:\d+\/)\n/);
      if (line) resolve({ child, base: line[1] });
    });
  });
}

// A page of the build as scripts/static-server sends it, its console errors
// counted under label, and the protocol session that sets its network up.
async function openServedPage(browser, errors, label, { cacheDisabled }) {
  const { child, base } = await startStaticServer();
  const page = await browser.newPage({ viewport: { width: W, height: H } });
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`${label}: ${m.text()}`); });
  page.on('pageerror', (e) => errors.push(`${label}: ${e}`));
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled });
  return { child, base, page, cdp };
}

// The bar and the play button's middle, read from a small picture, with the
// page's clock just before it.
const LOADING_REGION = { x: BAR_LEFT, y: 250, width: BAR_RIGHT - BAR_LEFT + 1, height: BAR_Y - 250 + 1 };
async function loadingSample(page) {
  const region = LOADING_REGION;
  const [at, byPage] = await page.evaluate(() =>
    [performance.now(), document.getElementById('cover').style.display !== 'none']);
  const p = decodePng(await page.screenshot({ clip: region }));
  let filled = 0;
  for (let x = 0; x < region.width; ++x) if (near(p.at(x, region.height - 1), EMBER)) ++filled;
  const button = near(p.at(300 - BAR_LEFT, region.height - 1), EMBER) && near(p.at(340 - BAR_LEFT, 10), EMBER);
  return { at, byPage, picture: p, share: filled / region.width, button, corner: p.at(0, 0) };
}

// Loading pictures 30 ms apart until the play button shows; afterEach sees
// the samples so far.
async function loadingSamples(page, afterEach = () => {}) {
  const samples = [];
  for (let i = 0; i < 400; ++i) {
    const s = await loadingSample(page);
    samples.push(s);
    afterEach(samples);
    if (s.button) break;
    await page.waitForTimeout(30);
  }
  return samples;
}

// The page's loading picture and the program's are one picture: above the
// bar's fill (the button not yet shown) they differ only slightly, in the
// smoothing of the track's edge. The package waits until the program has
// taken over, so that the program's loading screen shows: with every byte
// in, it goes straight on to the play button.
async function checkHandover(browser, errors) {
  const { child, base, page, cdp } = await openServedPage(browser, errors, 'handover page', { cacheDisabled: true });
  try {
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await page.route(/\/morvanis\.data$/, async (route) => { await held; await route.continue(); });
    await cdp.send('Network.emulateNetworkConditions', THROTTLE);
    await page.goto(base, { waitUntil: 'commit' });
    // A few of the program's pictures, then the package may come.
    const samples = await loadingSamples(page, (so) => {
      if (so.filter((t) => !t.byPage).length >= 3) release();
    });
    release();
    const drawnByPage = samples.filter((s) => s.byPage && s.corner !== undefined && near(s.corner, STAGE)).pop();
    const drawnByProgram = samples.find((s) => !s.byPage && !s.button);
    let differing = -1;
    const compared = LOADING_REGION.width * (BAR_Y - 250 - 8);
    if (drawnByPage && drawnByProgram) {
      differing = 0;
      for (let y = 0; y < BAR_Y - 250 - 8; ++y) {
        for (let x = 0; x < LOADING_REGION.width; ++x) {
          if (!near(drawnByPage.picture.at(x, y), drawnByProgram.picture.at(x, y), 48)) ++differing;
        }
      }
    }
    check('the program\'s loading screen takes over the page\'s picture without a jump',
          differing >= 0 && differing <= compared / 100, `${differing} of ${compared} pixels differ`);
    figures.push(`${differing} of ${compared} pixels differ between the page's and the program's loading picture`);
  } finally {
    await page.close();
    child.kill();
  }
}

async function checkServedPage(browser, errors) {
  const wasm = fs.readFileSync(path.join(root, 'morvanis-web.wasm'));
  const programGzip = zlib.gzipSync(wasm, { level: 9 }).length;
  check('the program alone is under 0.6 MB with gzip -9', programGzip < 0.6 * MB,
        `${(programGzip / MB).toFixed(3)} MB`);
  figures.push(`program ${(wasm.length / MB).toFixed(2)} MB, ${(programGzip / MB).toFixed(3)} MB with gzip -9`);

  const { child, base, page, cdp } = await openServedPage(browser, errors, 'served page', { cacheDisabled: true });
  try {
    const encodings = {};
    page.on('response', (r) => {
      const name = new URL(r.url()).pathname.split('/').pop() || 'index.html';
      encodings[name] = r.headers()['content-encoding'] || 'none';
    });
    await cdp.send('Network.emulateNetworkConditions', THROTTLE);
    await page.goto(base, { waitUntil: 'commit' });

    const samples = await loadingSamples(page);
    const paint = await page.evaluate(() => {
      const first = performance.getEntriesByName('first-contentful-paint')[0] ||
                    performance.getEntriesByName('first-paint')[0];
      const files = performance.getEntriesByType('resource')
        .filter((r) => /morvanis(-web\.(js|wasm)|\.data)$/.test(r.name))
        .map((r) => ({ name: r.name.split('/').pop(), start: r.responseStart, end: r.responseEnd }));
      return { first: first ? first.startTime : -1, files };
    });
    check('the first frame of the loading picture comes within 0.3 s', paint.first >= 0 && paint.first <= 300,
          `${paint.first.toFixed(0)} ms`);
    const firstShown = samples.find((s) => s.at >= paint.first + 20) || samples[0];
    check('the first picture is the loading screen', near(firstShown.corner, STAGE), hex(firstShown.corner));
    check('the program, its script and the data package all arrived', paint.files.length === 3,
          paint.files.map((f) => f.name).join(' '));
    const firstByte = Math.min(...paint.files.map((f) => f.start));
    const lastByte = Math.max(...paint.files.map((f) => f.end));
    // While bytes arrive the bar moves between any two pictures.
    const during = samples.filter((s, i) => i > 0 && samples[i - 1].at >= firstByte && s.at <= lastByte);
    const still = during.filter((s) => s.share <= samples[samples.indexOf(s) - 1].share).length;
    const shares = samples.map((s) => `${s.at.toFixed(0)}:${s.share.toFixed(2)}`).join(' ');
    check('the bar never stands still while bytes arrive', during.length > 3 && still === 0,
          `${still} of ${during.length} pictures still: ${shares}`);
    const button = samples.find((s) => s.button);
    const after = button ? button.at - lastByte : Infinity;
    check('the play button shows within 0.9 s of the last byte', after <= 900,
          button ? `${after.toFixed(0)} ms` : 'no play button');
    const served = ['index.html', 'morvanis-web.js', 'morvanis-web.wasm', 'morvanis.data'];
    const plain = served.filter((f) => !['br', 'gzip'].includes(encodings[f]));
    check('the page is served compressed', plain.length === 0, plain.map((f) => `${f}: ${encodings[f]}`).join(', '));
    figures.push(`first frame ${paint.first.toFixed(0)} ms, bytes from ${firstByte.toFixed(0)} to ${lastByte.toFixed(0)} ms,` +
                 ` play button ${after.toFixed(0)} ms after the last byte, bar still in ${still} of ${during.length} pictures`);
    figures.push(`served as ${served.map((f) => `${f} ${encodings[f]}`).join(', ')}`);

    // The whole stage in resized windows, in its shape, centred, no scroll bar.
    for (const [vw, vh] of [[1280, 800], [480, 360]]) {
      await page.setViewportSize({ width: vw, height: vh });
      await page.waitForTimeout(300);
      const fitted = await page.evaluate(() => {
        const box = document.getElementById('canvas').getBoundingClientRect();
        const d = document.documentElement;
        return { x: box.x, y: box.y, w: box.width, h: box.height,
                 scrolls: d.scrollWidth > d.clientWidth || d.scrollHeight > d.clientHeight };
      });
      const inside = fitted.x >= 0 && fitted.y >= 0 && fitted.x + fitted.w <= vw && fitted.y + fitted.h <= vh;
      const shape = Math.abs(fitted.w / fitted.h - W / H) < 0.01;
      const fills = Math.abs(fitted.w - vw) <= 1 || Math.abs(fitted.h - vh) <= 1;
      const centred = Math.abs(fitted.x * 2 + fitted.w - vw) <= 1 && Math.abs(fitted.y * 2 + fitted.h - vh) <= 1;
      const p = decodePng(await page.screenshot());
      const corners = [[fitted.x + 2, fitted.y + 2], [fitted.x + fitted.w - 3, fitted.y + fitted.h - 3]]
        .map(([x, y]) => p.at(Math.round(x), Math.round(y)));
      const drawn = corners.every((c) => near(c, STAGE));
      check(`at ${vw}x${vh} the whole stage shows, in its shape, centred, with no scroll bar`,
            inside && shape && fills && centred && !fitted.scrolls && drawn,
            `${JSON.stringify(fitted)}, corners ${corners.map(hex).join(' ')}`);
      figures.push(`at ${vw}x${vh} the canvas is ${fitted.w}x${fitted.h} at (${fitted.x}, ${fitted.y})` +
                   `${fitted.scrolls ? ', scrolling' : ''}`);
    }
  } finally {
    await page.close();
    child.kill();
  }
}

// The budgets' figures, reported in the summary (never checked against a
// time: the machines differ).
const figure = (name, value) => figures.push(`${name}: ${value}`);

// The files a player downloads, each and in all, compressed with gzip -9.
function measureFiles() {
  let total = 0;
  const each = [];
  for (const file of ['morvanis-web.wasm', 'morvanis-web.js', 'index.html', 'morvanis.data']) {
    const size = zlib.gzipSync(fs.readFileSync(path.join(root, file)), { level: 9 }).length;
    total += size;
    each.push(`${file} ${size}`);
  }
  figure('the browser files with gzip -9', `${total} bytes (${(total / 1048576).toFixed(2)} MB: ${each.join(', ')})`);
}

// The two ways a page can present a whole 1334x750 frame from the
// program's memory, each timed over 30 frames in this browser: the 2D
// canvas's putImageData (the road the backend takes) and a WebGL texture
// upload with its draw. The median of each, in milliseconds.
function presentRoads(page) {
  return page.evaluate(() => {
    const w = 1334, h = 750, frames = 30;
    const pixels = new Uint8ClampedArray(w * h * 4);
    const median = (list) => list.sort((a, b) => a - b)[Math.floor(list.length / 2)];
    const time = (present) => {
      const list = [];
      for (let i = 0; i < frames; ++i) {
        pixels[(i * 4097) % pixels.length] = i;  // a changed frame each time
        const t = performance.now();
        present();
        list.push(performance.now() - t);
      }
      return median(list);
    };
    const c2 = document.createElement('canvas');
    c2.width = w; c2.height = h;
    const context = c2.getContext('2d', { alpha: false });
    const image = new ImageData(pixels, w, h);
    const canvas = time(() => { context.putImageData(image, 0, 0); context.getImageData(0, 0, 1, 1); });
    const c3 = document.createElement('canvas');
    c3.width = w; c3.height = h;
    const gl = c3.getContext('webgl');
    if (!gl) return { canvas, webgl: NaN };
    const texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    const shader = (type, source) => {
      const s = gl.createShader(type);
      gl.shaderSource(s, source);
      gl.compileShader(s);
      return s;
    };
    const program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER,
      'attribute vec2 p; varying vec2 t; void main() { t = p * 0.5 + 0.5; gl_Position = vec4(p, 0, 1); }'));
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
      'precision mediump float; varying vec2 t; uniform sampler2D s; void main() { gl_FragColor = texture2D(s, t); }'));
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    const bytes = new Uint8Array(pixels.buffer);
    const one = new Uint8Array(4);
    const webgl = time(() => {
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, bytes);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, one);  // waits for the draw
    });
    return { canvas, webgl };
  });
}

// The page as scripts/static-server sends it, loaded once to fill the
// browser's cache, then again as a returning player opens it: navigation to
// the play button and the click to the main menu (each also the first time),
// the bytes that crossed the network each time, and the program's median
// frame time while the main menu runs.
async function measureFigures(browser, errors) {
  measureFiles();
  const { child, base, page, cdp } = await openServedPage(browser, errors, 'measured page', { cacheDisabled: false });
  try {
    // Only outside addresses are intercepted (the portal's module gets its
    // stand-in): the driver's own routing would switch the cache off.
    await cdp.send('Fetch.enable', { patterns: [{ urlPattern: 'https://*' }] });
    cdp.on('Fetch.requestPaused', ({ requestId, request }) => {
      const portal = request.url.startsWith('https://api.quindle.invalid/');
      cdp.send('Fetch.fulfillRequest', {
        requestId, responseCode: portal ? 200 : 204,
        responseHeaders: [{ name: 'Access-Control-Allow-Origin', value: '*' }],
        body: portal ? Buffer.from('stand-in module').toString('base64') : '',
      }).catch(() => {});
    });
    const canvas = page.locator('#canvas');
    // Polls as fast as pictures can be taken; returns the page's clock,
    // which starts at the navigation.
    const until = async (test) => {
      for (let i = 0; i < 400; ++i) {
        const picture = decodePng(await canvas.screenshot());
        if (picture.width === W && picture.height === H && test(picture)) return page.evaluate(() => performance.now());
      }
      return null;
    };
    const transferred = () => page.evaluate(() => {
      const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
      return entries.reduce((sum, e) => [sum[0] + e.transferSize, sum[1] + e.encodedBodySize], [0, 0]);
    });
    const visit = async () => {
      // Away from the play button, whose hover look the test would miss.
      await page.mouse.move(0, 0);
      await page.goto(base, { waitUntil: 'commit' });
      const shown = await until(playButton);
      if (shown === null) return null;
      const box = await canvas.boundingBox();
      const clicked = await page.evaluate(() => performance.now());
      await page.mouse.click(box.x + 320, box.y + 240);
      const menu = await until((p) => near(p.at(4, 4), START_SKY));
      return menu === null ? null : { shown, menu: menu - clicked, bytes: await transferred() };
    };
    const first = await visit();
    check('the measured page shows the play button and reaches the main menu', first !== null);
    if (first === null) return;
    const warm = await visit();
    check('the measured page, opened again, shows the play button and reaches the main menu', warm !== null);
    if (warm === null) return;
    check('the page opened again takes its files from the browser\'s cache', warm.bytes[0] < first.bytes[0] / 10,
          `${warm.bytes[0]} bytes over the network, ${first.bytes[0]} the first time`);
    figure('navigation to the play button', `${Math.round(warm.shown)} ms with a warm cache (${Math.round(first.shown)} ms the first time)`);
    figure('the click to the main menu', `${Math.round(warm.menu)} ms with a warm cache (${Math.round(first.menu)} ms the first time)`);
    figure('navigation to the main menu, less the wait for the click',
           `${Math.round(warm.shown + warm.menu)} ms with a warm cache (budget 1200 ms)`);
    figure('bytes transferred', `${warm.bytes[0]} over the network with a warm cache, ${first.bytes[0]} the first time` +
           ` (${first.bytes[1]} of bodies)`);
    const median = await frameTimeMedian(page, 1000);
    figure('the median frame time on the main menu', `${median.toFixed(2)} ms`);
    const roads = await presentRoads(page);
    figure('presenting a whole 1334x750 frame', `${roads.canvas.toFixed(2)} ms by putImageData (the road taken),` +
           ` ${roads.webgl.toFixed(2)} ms by a WebGL texture upload`);
  } finally {
    await page.close();
    child.kill();
  }
}

// Input events of a recorded script (`frame kind x y` lines), the mouse ones.
function scriptEvents(text) {
  const events = [];
  for (const line of text.split('\n')) {
    const m = /^(\d+) (down|move|up) (\S+) (\S+)$/.exec(line.trim());
    if (m) events.push({ frame: +m[1], type: 'mouse' + m[2], x: +m[3], y: +m[4] });
  }
  return events;
}

// Hands the events to the page, each just before the frame the native run
// delivered it in, counted from the frame this starts at. Resolves when the
// last has had 90 frames, with each frame's own time: [{frame, ms}].
// marks: frames (counted like the events') at whose start the page logs
// "morvanis mark <frame>".
function replay(page, events, marks = []) {
  return page.evaluate(([list, marks]) => new Promise((resolve) => {
    const canvasElement = document.getElementById('canvas');
    let first = null, next = 0;
    const times = [];
    window.Module.morvanisBeforeFrame = (frame) => {
      const own = window.Module.morvanisFrameTimes;
      // The frame before this one has just pushed its time.
      if (first !== null && own.length) times.push({ frame: frame - 1 - first, ms: own[own.length - 1] });
      if (first === null) first = frame;
      if (marks.includes(frame - first)) console.log(`morvanis mark ${frame - first}`);
      while (next < list.length && list[next].frame <= frame - first) {
        const e = list[next++];
        const r = canvasElement.getBoundingClientRect();
        canvasElement.dispatchEvent(new MouseEvent(e.type, {
          bubbles: true, cancelable: true, view: window, button: 0, buttons: e.type === 'mouseup' ? 0 : 1,
          clientX: r.left + e.x * r.width / canvasElement.width, clientY: r.top + e.y * r.height / canvasElement.height }));
      }
      if (next >= list.length && frame - first > list[list.length - 1].frame + 90) {
        window.Module.morvanisBeforeFrame = null;
        resolve(times);
      }
    };
  }), [events, marks]);
}

// The CPU time in milliseconds that every process started below this one
// (the browser's, all of them) has used so far, from /proc.
function browserCpuMs() {
  const ticksPerSecond = 100;  // the kernel's USER_HZ
  const parents = new Map(), ticks = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8'); } catch { continue; }
    // After the command in brackets: state, ppid, ..., utime (14th field), stime (15th).
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parents.set(+name, +fields[1]);
    ticks.set(+name, +fields[11] + +fields[12]);
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    for (let p = parents.get(pid); p; p = parents.get(p)) {
      if (p === process.pid) { total += t; break; }
    }
  }
  return total * 1000 / ticksPerSecond;
}

// Levels 1 and 2 played through the page with mouse events on the canvas,
// each handed over just before the frame the native run delivered it in
// (the script the native whole-game test records, frames counted from the
// press on Play).
const playScript = process.env.MORVANIS_PLAY_SCRIPT;
// The pixels of the gameplay screen's title banner.
function titleOf(picture) {
  const t = [];
  for (let y = 15; y < 50; y += 2) for (let x = 240; x < 400; x += 2) t.push(picture.at(x, y));
  return t;
}
async function playLevels({ page, canvas, log }) {
  if (!playScript || !fs.existsSync(playScript)) {
    check('the native run recorded levels 1 and 2 for the page', false,
      `no script at ${playScript}: the native test BrowserScript.LevelsOneAndTwoAreRecordedFromThePressOnPlay (browser_script_test-web of the native build) writes it; run the native tests first`);
    await page.close();
    return;
  }
  const events = scriptEvents(fs.readFileSync(playScript, 'utf8'));
  try {
    const until = async (test) => {
      for (let i = 0; i < 200; ++i) {
        const picture = decodePng(await canvas.screenshot());
        if (picture.width === W && picture.height === H && test(picture)) return picture;
        await page.waitForTimeout(100);
      }
      return null;
    };
    const toMenu = async () => {
      if (!await until(playButton)) return false;
      // A click may come before the program hears the page (a reloaded
      // page shows its button sooner): click again while it still shows.
      for (let tries = 0; tries < 5; ++tries) {
        const box = await canvas.boundingBox();
        await page.mouse.click(box.x + 320, box.y + 240);
        await page.waitForTimeout(500);
        if (await until((p) => near(p.at(4, 4), START_SKY) || playButton(p)) &&
            near(decodePng(await canvas.screenshot()).at(4, 4), START_SKY)) {
          await page.waitForTimeout(1000);  // the menu settles
          return true;
        }
      }
      return false;
    };
    check('the played page reaches the main menu', await toMenu());
    const done = replay(page, events);
    // Level 1's title, once the replay's press on Play has brought it up.
    let levelOneTitle = null;
    for (let i = 0; i < 40 && !levelOneTitle; ++i) {
      await page.waitForTimeout(100);
      const pic = decodePng(await canvas.screenshot());
      if (!near(pic.at(4, 4), START_SKY)) levelOneTitle = titleOf(pic);
    }
    const frameTimes = (await done).map((t) => t.ms);
    const completed = (n) => log.some((l) => l.includes(`Level ${n} Completed`));
    check('levels 1 and 2 are solved by mouse events through the page', completed(1) && completed(2),
          log.filter((l) => /Completed/.test(l)).join(' | '));
    const sorted = [...frameTimes].sort((a, b) => a - b);
    if (sorted.length) {
      figure('the median frame time while levels 1 and 2 are played',
             `${sorted[Math.floor(sorted.length / 2)].toFixed(2)} ms`);
    }
    // The progress survives a reload: Play goes on past the levels played,
    // so the gameplay title differs from the one level 1 showed. The pointer
    // leaves the play button first, which would show its hover look.
    const box = await canvas.boundingBox();
    await page.mouse.move(box.x + 4, box.y + 4);
    await page.reload();
    const reached = await toMenu();
    check('the reloaded page reaches the main menu', reached);
    if (reached) {
      await page.mouse.click(box.x + 320, box.y + 240);  // Play, in the middle of the start menu
      await page.waitForTimeout(1500);
      const now = titleOf(decodePng(await canvas.screenshot()));
      const differing = levelOneTitle ? now.filter((v, i) => !near(v, levelOneTitle[i], 24)).length : -1;
      check('after the reload Play goes on past the levels played (the progress is kept)', differing > 20,
            `${differing} title pixels differ from level 1's`);
    }
    await swingLargestLevel({ page, canvas, log, toMenu }, { script: swingScript, restChecks: true });
    // The same swing on a phone's stage, where a drag frame draws the most.
    await page.setViewportSize({ width: BIG_W, height: BIG_H });
    await page.addInitScript((size) => { window.morvanisArguments = ['--size', size]; }, `${BIG_W}x${BIG_H}`);
    await swingLargestLevel({ page, canvas, log, toMenu: () => toBigMenu(page, canvas, log) },
                            { script: bigSwingScript, stage: `${BIG_W}x${BIG_H}` });
  } finally {
    await page.close();
  }
}

// The play button of the loading screen on the 1334x750 stage, and the bar's
// fill under it.
const bigPlayButton = (p) => near(p.at(707, 395), EMBER) && near(p.at(567, 475), EMBER);
// From the loading screen of a reloaded page on the 1334x750 stage to the
// main menu: the play button pressed until the menu is up, which the
// menu's page view in the trace tells.
async function toBigMenu(page, canvas, log) {
  const from = log.length;
  const menuUp = () => log.slice(from).some((l) => /page view \/Web\/MainMenu\b/.test(l));
  let presses = 0, last = null;
  while (presses < 5 && !menuUp()) {
    // Off the button, whose hover look the test would not know.
    await page.mouse.move(4, 4);
    let shown = false;
    for (let i = 0; i < 100 && !shown && !menuUp(); ++i) {
      last = decodePng(await canvas.screenshot());
      shown = last.width === BIG_W && last.height === BIG_H && bigPlayButton(last);
      if (!shown) await page.waitForTimeout(100);
    }
    if (!shown) break;
    // A press may come before the program hears the page: pressed again
    // only while the button still shows and the menu has not come.
    // Where the canvas is now: the page fits it again once the program
    // has given it the stage's size.
    const box = await canvas.boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    ++presses;
    for (let i = 0; i < 50 && !menuUp(); ++i) await page.waitForTimeout(100);
  }
  if (menuUp()) {
    await page.waitForTimeout(1000);  // the menu settles
    return true;
  }
  const seen = last ? `${last.width}x${last.height}, button ${hex(last.at(707, 395))}, bar ${hex(last.at(567, 475))}` : 'no picture';
  return `${presses} presses on the play button, no main menu; the last picture ${seen}`;
}

// A part of the largest level swung round through the page, from the stored
// progress that makes Play go on there (the script and the native frame
// times the native run recorded): the median frame while it swings, against
// the native median of the same frames in this run at the game's pace, as
// the page runs them; the native back-to-back median is shown beside.
const swingScript = process.env.MORVANIS_SWING_SCRIPT;
const bigSwingScript = process.env.MORVANIS_BIG_SWING_SCRIPT;
const BIG_W = 1334, BIG_H = 750;
// stage: the stage's size when it is not the edition's own, for the names of
// the checks and figures; restChecks: the checks of the loop at rest.
async function swingLargestLevel({ page, canvas, log, toMenu }, { script, stage = null, restChecks = false }) {
  const on = stage ? ` on the ${stage} stage` : '';
  const checkHere = (name, ok, detail) => check(name + on, ok, detail);
  const figureHere = (name, value) => figure(name + on, value);
  if (!script || !fs.existsSync(script)) {
    checkHere('the native run recorded the largest level for the page', false,
      `no script at ${script}: the native test BrowserScript.APartOfTheLargestLevelIsSwungFromStoredProgress (browser_script_test-web of the native build) writes it; run the native tests first`);
    return;
  }
  const text = fs.readFileSync(script, 'utf8');
  const recordedStage = /^# stage (\S+)$/m.exec(text);
  checkHere('the native run swung the part on the same stage', recordedStage && recordedStage[1] === (stage || `${W}x${H}`),
        recordedStage ? recordedStage[1] : 'no stage in the script');
  const records = [...text.matchAll(/^# record (\S+) (\S+)$/gm)].map((m) => [m[1], m[2]]);
  const span = /^# swing frames (\d+) (\d+)$/m.exec(text);
  const native = /^# native median ms (\S+)$/m.exec(text);
  const backToBack = /^# native back-to-back median ms (\S+)$/m.exec(text);
  checkHere('the native run recorded which frames swing the part', span !== null);
  if (!span) return;
  // The page's own key for each record: the played page has stored it.
  const stored = await page.evaluate((list) => list.filter(([name, value]) => {
    const key = Object.keys(window.localStorage).find((k) => k.endsWith('/' + name));
    if (key) window.localStorage.setItem(key, value);
    return key !== undefined;
  }).length, records);
  checkHere('the largest level\'s progress is stored in the page', records.length > 0 && stored === records.length,
        `${stored} of ${records.length} records`);
  const box = await canvas.boundingBox();
  await page.mouse.move(box.x + 4, box.y + 4);
  await page.reload();
  const reached = await toMenu();
  if (reached !== true) {
    checkHere('the page with the largest level\'s progress reaches the main menu', false, reached || undefined);
    return;
  }
  const loadsBefore = log.length;
  // All of Chromium's CPU time over the swung frames, read as the page
  // starts the first and the frame after the last.
  const cpuAt = new Map();
  const onMark = (m) => {
    const mark = /^morvanis mark (\d+)$/.exec(m.text());
    if (mark) cpuAt.set(+mark[1], { cpu: browserCpuMs(), at: performance.now() });
  };
  page.on('console', onMark);
  const times = await replay(page, scriptEvents(text), [+span[1], +span[2] + 1]);
  page.off('console', onMark);
  const swung = times.filter((t) => t.frame >= +span[1] && t.frame <= +span[2]).map((t) => t.ms).sort((a, b) => a - b);
  checkHere('the page swings the largest level\'s part for the frames recorded', swung.length === +span[2] - +span[1] + 1,
        `${swung.length} frames`);
  checkHere('no level ends while the part swings', !log.slice(loadsBefore).some((l) => /Completed/.test(l)));
  // WebAssembly memory never shrinks: its size now is the peak of the run.
  const memory = await page.evaluate(() => window.Module.HEAPU8.length);
  figureHere('WebAssembly memory after the largest level',
             `${(memory / 1048576).toFixed(1)} MB${stage ? '' : ' (budget 40 MB)'}`);
  if (!swung.length || !native) return;
  const median = swung[Math.floor(swung.length / 2)];
  const p99 = swung[Math.min(swung.length - 1, Math.floor(swung.length * 0.99))];
  figureHere('the drag frame of the largest level in the browser', `median ${median.toFixed(2)} ms, p99 ${p99.toFixed(2)} ms`);
  const start = cpuAt.get(+span[1]), end = cpuAt.get(+span[2] + 1);
  if (start && end) {
    const frames = +span[2] - +span[1] + 1;
    figureHere('the whole page\'s CPU while the part swings',
           `${((end.cpu - start.cpu) / frames).toFixed(2)} ms a frame over all of Chromium's processes` +
           ` (${frames} frames in ${((end.at - start.at) / 1000).toFixed(1)} s)`);
  }
  const beside = backToBack
    ? `; natively back to back ${(+backToBack[1]).toFixed(2)} ms (${(median / +backToBack[1]).toFixed(1)}x)` : '';
  figureHere('the median frame while a part of the largest level is dragged',
         `${median.toFixed(2)} ms in the browser, ${(+native[1]).toFixed(2)} ms natively at the game's pace` +
         ` in this run (${(median / +native[1]).toFixed(1)}x; budget 2.5x)${beside}`);
  if (!restChecks) return;
  // The level at rest once the released part has stopped swinging: what the
  // page costs while nothing moves.
  const released = performance.now();
  let resting = false;
  while (!resting && performance.now() - released < 20000) resting = !await onRefresh(page);
  checkHere('the released part comes to rest and the page\'s loop leaves the display\'s refresh', resting,
        'the canvas still changed 20 s after the release');
  figureHere('the released part at rest', `${((performance.now() - released) / 1000).toFixed(1)} s after the release`);
  const restFrom = browserCpuMs(), restStart = performance.now();
  await page.waitForTimeout(3000);
  const restMs = (browserCpuMs() - restFrom) * 1000 / (performance.now() - restStart);
  figureHere('the largest level at rest', `${restMs.toFixed(0)} ms of CPU a second over all of Chromium's processes`);
  await checkLoopAtRest(page, canvas);
}

// Whether the page's loop waits on the display's refresh: it asks for an
// animation frame within a quarter of a second.
function onRefresh(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const own = window.requestAnimationFrame;
    let asked = 0;
    window.requestAnimationFrame = (f) => { ++asked; return own.call(window, f); };
    setTimeout(() => { window.requestAnimationFrame = own; resolve(asked > 0); }, 250);
  }));
}

// At rest the page's loop waits on a timer instead of the display's refresh,
// still at the game's 60 frames a second; a picture that changes, or a hidden
// page, puts it back on the refresh.
async function checkLoopAtRest(page, canvas) {
  const onTimer = async () => !await onRefresh(page);
  check('the level still at rest waits on a timer, not on the display\'s refresh', await onTimer());
  const frames = await page.evaluate(() => new Promise((resolve) => {
    let first = null, last = null;
    window.Module.morvanisBeforeFrame = (frame) => { if (first === null) first = frame; last = frame; };
    setTimeout(() => { window.Module.morvanisBeforeFrame = null; resolve(last - first); }, 2000);
  }));
  check('on the timer the game still runs 60 frames a second', frames >= 96 && frames <= 126,
        `${frames} frames in 2 s`);
  await page.evaluate(() => Object.defineProperty(document, 'hidden', { get: () => true, configurable: true }));
  await page.waitForTimeout(300);
  check('a hidden page goes back to the display\'s refresh, which the browser stops', !await onTimer());
  await page.evaluate(() => { delete document.hidden; });
  await page.waitForTimeout(300);
  check('shown again at rest, the page goes back to the timer', await onTimer());
  // The pause button's hover look is a change on the canvas.
  const box = await canvas.boundingBox();
  const before = decodePng(await canvas.screenshot());
  await page.mouse.move(box.x + 32, box.y + 32);
  const back = await onRefresh(page);
  const hovered = decodePng(await canvas.screenshot());
  check('a picture that changes puts the loop back on the display\'s refresh',
        !near(hovered.at(32, 20), before.at(32, 20), 8) && back,
        `pause button ${hex(hovered.at(32, 20))} from ${hex(before.at(32, 20))}, ${back ? 'on' : 'not on'} the refresh`);
  await page.mouse.move(box.x + 4, box.y + 4);
  await page.waitForTimeout(1000);
  check('at rest again, the loop goes back to the timer', await onTimer());
}

// The median of the program's frame times over the next `ms` milliseconds
// (the backend keeps them in Module.morvanisFrameTimes).
async function frameTimeMedian(page, ms) {
  await page.evaluate(() => { window.Module.morvanisFrameTimes = []; });
  await page.waitForTimeout(ms);
  const times = await page.evaluate(() => window.Module.morvanisFrameTimes.slice());
  times.sort((a, b) => a - b);
  return times.length ? times[Math.floor(times.length / 2)] : NaN;
}

main().catch((e) => { check('the browser test ran', false, e.stack || String(e)); }).finally(() => {
  for (const line of figures) console.log(`figures: ${line}`);
  console.log(`browser: ${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 && passed > 0 ? 0 : 1;
});
