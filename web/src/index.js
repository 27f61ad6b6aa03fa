// The one script of the pages: the body's data-page picks the page.
import './mqtt_browser.js';
import { pageWords } from './page.js';
import { startBoard } from './board.js';
import { startOverlay } from './overlay.js';
import { startCard } from './card.js';

const PAGES = { board: startBoard, overlay: startOverlay, card: startCard };

const start = PAGES[document.body.dataset.page];
if (start) start(pageWords());
