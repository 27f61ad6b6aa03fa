// Builds the pages into one folder: the three HTML pages, the style sheet,
// the icon, and tahlos.js bundled by esbuild from src/.
//   node build.mjs OUT_DIR
import { build } from 'esbuild';
import { copyFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const out = process.argv[2];
if (!out) {
  console.error('usage: node build.mjs OUT_DIR');
  process.exit(2);
}
mkdirSync(out, { recursive: true });
for (const file of ['board.html', 'overlay.html', 'card.html', 'tahlos.css', 'favicon.svg']) {
  copyFileSync(join(here, file), join(out, file));
}
await build({
  entryPoints: [join(here, 'src', 'index.js')],
  bundle: true,
  minify: true,
  format: 'iife',
  target: 'es2020',
  legalComments: 'inline',
  outfile: join(out, 'tahlos.js'),
  logLevel: 'warning',
});
