// Serves the browser build on 127.0.0.1, opens it in headless Chromium and
// checks that the canvas shows the web edition's test pattern, that frames
// advance, that pointer and keyboard input reach the program, and that the
// page logs no error.
//
//   node browser-test.mjs <folder with index.html and morvanis-web.js>
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

const root = path.resolve(process.argv[2] || '.');
const chromiumPath = process.env.MORVANIS_CHROMIUM || '/usr/bin/chromium';
const W = 640, H = 480;
const BACKGROUND = 0x1e3a8a;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };

function serve() {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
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

function near(actual, expected) {
  for (const shift of [16, 8, 0]) {
    if (Math.abs(((actual >> shift) & 255) - ((expected >> shift) & 255)) > 3) return false;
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
  if (!fs.existsSync(path.join(root, 'index.html')) || !fs.existsSync(path.join(root, 'morvanis-web.js'))) {
    throw new Error(`no browser build in ${root}`);
  }
  const server = await serve();
  const address = `http://127.0.0.1:${server.address().port}/index.html`;
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  const errors = [];
  try {
    const page = await browser.newPage({ viewport: { width: 800, height: 600 }, hasTouch: true });
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('requestfailed', (r) => errors.push('request failed: ' + r.url()));
    // The page names a data package (as a build with separate data will):
    // the loader must stream it and hand the program all of its bytes.
    const probe = Buffer.alloc(300000, 7);
    await page.route('**/index.html', async (route) => {
      const response = await route.fetch();
      const body = (await response.text()).replace(
        '<meta name="morvanis-data" content="">', '<meta name="morvanis-data" content="probe.data">');
      await route.fulfill({ response, body });
    });
    await page.route('**/probe.data', (route) => route.fulfill({
      status: 200, body: probe, headers: { 'Content-Type': 'application/octet-stream' } }));
    await page.goto(address);
    const canvas = page.locator('#canvas');

    // Waits (up to 20 s) until the canvas picture passes `test`.
    const shot = async () => decodePng(await canvas.screenshot());
    const waitFor = async (test) => {
      let picture = null;
      for (let i = 0; i < 100; ++i) {
        picture = await shot();
        if (picture.width === W && picture.height === H && test(picture)) return [true, picture];
        await page.waitForTimeout(200);
      }
      return [false, picture];
    };

    const [shown, first] = await waitFor((p) => near(p.at(2, 2), BACKGROUND));
    check('the canvas shows the web pattern', shown,
          first ? `${first.width}x${first.height}, corner ${hex(first.at(2, 2))}` : 'no picture');
    if (shown) {
      const [arrived, data] = await waitFor((p) => near(p.at(W - 20, 8), 0x00ffff));
      check('the data package reaches the program whole', arrived, `pixel ${hex(data.at(W - 20, 8))}`);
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
      await page.mouse.up();
      const [released, up] = await waitFor((p) => near(p.at(100, 400), 0xff8000));
      check('a release reaches the program', released, `pixel ${hex(up.at(100, 400))}`);
      // The click was the gesture that lets the page start sound.
      const [sounding, audio] = await waitFor((p) => near(p.at(W - 8, 8), 0x00c000));
      check('the audio device pulls from the program', sounding, `pixel ${hex(audio.at(W - 8, 8))}`);

      await page.keyboard.down('KeyA');
      // Key code 65 draws a strip 260 pixels long along the bottom.
      const [keyed, key] = await waitFor((p) => near(p.at(255, H - 2), 0xffff00) && near(p.at(265, H - 2), BACKGROUND));
      check('a key press arrives with its desktop key code', keyed,
            `pixels ${hex(key.at(255, H - 2))} ${hex(key.at(265, H - 2))}`);
      await page.keyboard.up('KeyA');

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
    }
  } finally {
    await browser.close();
    server.close();
  }
  check('the page logged no error', errors.length === 0, errors.join(' | '));
}

main().catch((e) => { check('the browser test ran', false, e.stack || String(e)); }).finally(() => {
  console.log(`browser: ${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 && passed > 0 ? 0 : 1;
});
