// The stream overlay (/overlay): a transparent 1920x1080 page with the latest
// ball and the last five, and a banner while a figure is won, a round is
// played or the absolute winner is named.
import { el, byId, fill } from './dom.js';
import { renderBalls, startPage } from './page.js';
import { currentNews, newsLine } from './news.js';

export function startOverlay(w) {
  const render = (state) => {
    renderBalls(state, byId('latest'), byId('last'));
    byId('draws').textContent = state.draws ? `${w.draw} ${state.draws}` : '';
    const news = currentNews(state, w);
    fill(byId('banner'), news.map((item) => el('div', `news ${item.kind}`, newsLine(item, w))));
    byId('banner').hidden = news.length === 0;
  };
  return startPage(w, render);
}
