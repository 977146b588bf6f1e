/*
 * Serves one fixed status page as a C string: HTML, CSS and a script in a single raw literal, with
 * nothing filled in on the server. The script keeps the token typed at login in sessionStorage and
 * sends it as a Bearer header on every fetch. A 401 from any call logs out, which clears the
 * token, the poll timer and the cached pictures. Once logged in, it polls /v1/status every three
 * seconds and shows the register, the queue and the recent receipts, and its button asks
 * /v1/register for a live reading.
 */
#include "StatusPage.h"

namespace svc {

// Every text that comes from the service's data goes into the page as text (textContent), never
// as markup: names and keys are the clients' own.
const char* StatusPageHtml() {
  // The raw literal ends only at )page", so the page's own quotes and parentheses need no escapes.
  // In render the receipt list is rebuilt only when its JSON text differs from the last one shown,
  // which keeps an opened trace open between polls. Once a card's picture arrives, its object URL
  // is kept under its key and reused, so a rebuild asks the server again only for pictures it
  // lacks. Firmware is shown in upper-case hex (171 as AB), and totals and prices with two places
  // (12.3 as 12.30). Absent or null fields are left out of each list.
  return R"page(<!doctype html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>ztv-service — ККМ</title>
<style>
  :root { --ink: #1d2329; --muted: #5d6873; --line: #d5dbe1; --paper: #fff; --back: #f2f4f6;
          --ok: #1d7a3a; --bad: #b3261e; --wait: #8a5a00; }
  * { box-sizing: border-box; }
  body { margin: 0; font: 15px/1.4 system-ui, sans-serif; color: var(--ink); background: var(--back); }
  header { display: flex; gap: 1rem; align-items: baseline; padding: .8rem 1.2rem; background: #24303b; color: #fff; }
  header h1 { font-size: 1.2rem; margin: 0; }
  header #updated { color: #c9d3dc; font-size: .9rem; flex: 1; }
  main, #login { padding: 1rem 1.2rem; }
  section { background: var(--paper); border: 1px solid var(--line); border-radius: 6px; padding: .6rem 1rem 1rem; margin-bottom: 1rem; }
  h2 { font-size: 1.05rem; margin: .3rem 0 .6rem; }
  dl { display: grid; grid-template-columns: max-content 1fr; gap: .2rem 1rem; margin: .3rem 0; }
  dt { color: var(--muted); }
  dd { margin: 0; }
  button { font: inherit; padding: .3rem .8rem; border: 1px solid #7b8794; border-radius: 4px; background: #fff; cursor: pointer; }
  header button { background: transparent; color: #fff; border-color: #9aa7b3; }
  #login label { display: block; margin-bottom: .5rem; }
  #login input { font: 14px monospace; width: min(40rem, 100%); padding: .3rem; }
  .alert { color: var(--bad); min-height: 1.4em; }
  .row { display: flex; flex-wrap: wrap; gap: 2rem; }
  .receipt { display: grid; grid-template-columns: max-content 1fr; gap: 1.2rem; border-top: 1px solid var(--line); padding: .8rem 0; }
  .receipt:first-child { border-top: 0; }
  .receipt img { border: 1px solid var(--line); image-rendering: pixelated; max-width: 260px; }
  .receipt h3 { margin: 0 0 .3rem; font-size: 1rem; font-family: monospace; word-break: break-all; }
  .outcome { font-weight: 600; }
  .outcome.printed { color: var(--ok); }
  .outcome.refused, .outcome.failed, .outcome.unknown { color: var(--bad); }
  .outcome.pending, .outcome.busy { color: var(--wait); }
  table { border-collapse: collapse; margin: .4rem 0; }
  th, td { border: 1px solid var(--line); padding: .15rem .5rem; text-align: left; }
  td.n { text-align: right; font-variant-numeric: tabular-nums; }
  pre { background: #f7f8f9; border: 1px solid var(--line); padding: .4rem; max-height: 22rem; overflow: auto; font-size: 12px; }
  .muted { color: var(--muted); }
</style>
</head>
<body>
<header><h1>Сервис ККМ</h1><span id="updated"></span><button id="logout" type="button" hidden>Выйти</button></header>
<form id="login" hidden>
  <label>Токен сервиса (файл <code>token</code> в папке сервиса)<br>
    <input id="token" type="password" autocomplete="off" spellcheck="false" required></label>
  <button type="submit">Войти</button>
  <p id="loginError" class="alert" role="alert"></p>
</form>
<main id="main" hidden>
  <div class="row">
    <section id="register"><h2>ККМ</h2><dl id="registerState"></dl>
      <button id="ask" type="button">Опросить ККМ</button><dl id="registerInfo"></dl></section>
    <section id="queue"><h2>Очередь</h2><p id="queueText"></p><ol id="queueKeys"></ol></section>
  </div>
  <section><h2>Последние чеки</h2><div id="receipts"><p class="muted">Чеков ещё не было.</p></div></section>
</main>
<script>
"use strict";
const TOKEN = "ztvServiceToken";
const $ = (id) => document.getElementById(id);
const pictures = new Map();  // key -> object URL of its picture
let timer = null, shown = "";

function el(tag, cls, ...children) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  for (const c of children) e.append(c instanceof Node ? c : document.createTextNode(String(c)));
  return e;
}
function pairs(dl, list) {
  dl.replaceChildren();
  for (const [name, value] of list) if (value !== undefined && value !== null) dl.append(el("dt", "", name), el("dd", "", value));
}

function showLogin(message) {
  $("main").hidden = true;
  $("logout").hidden = true;
  $("login").hidden = false;
  $("loginError").textContent = message || "";
  $("updated").textContent = "";
  $("token").focus();
}
function logout(message) {
  sessionStorage.removeItem(TOKEN);
  clearInterval(timer);
  timer = null;
  shown = "";
  for (const url of pictures.values()) URL.revokeObjectURL(url);
  pictures.clear();
  $("receipts").replaceChildren();
  showLogin(message);
}
async function call(path) {
  const r = await fetch(path, { headers: { Authorization: "Bearer " + sessionStorage.getItem(TOKEN) }, cache: "no-store" });
  if (r.status === 401) {
    logout("Токен не подошёл.");
    throw new Error("unauthorized");
  }
  return r;
}

const outcomes = { printed: "напечатан", refused: "отказ — не напечатан", failed: "не напечатан: нет связи с ККМ",
                   pending: "ККМ ещё не сказала, напечатан ли", unknown: "неизвестно — смотрите ленту ККМ",
                   busy: "очередь была полна", conflict: "ключ занят другим чеком" };
const kinds = { sale: "продажа", return: "возврат", empty: "чек без покупок" };

function receiptCard(r) {
  const card = el("article", "receipt");
  card.dataset.key = r.key;
  const img = el("img");
  img.alt = "Чек " + r.key + " как отправлен";
  const url = pictures.get(r.key);
  if (url) img.src = url;
  else call("/v1/pictures/" + encodeURIComponent(r.key)).then((p) => p.ok ? p.blob() : null).then((b) => {
    if (!b) return;
    const u = URL.createObjectURL(b);
    pictures.set(r.key, u);
    img.src = u;
  }).catch(() => {});
  const a = r.answer || {}, q = r.request || {};
  const info = el("div", "");
  info.append(el("h3", "", r.key));
  const outcome = el("p", "", el("span", "outcome " + (a.status || ""), outcomes[a.status] || a.status || "?"),
                     " (HTTP " + r.http + ")");
  if (a.status === "printed") outcome.append(", смена " + a.shift + ", чек № " + a.number + ", сумма " + Number(a.total).toFixed(2));
  else if (a.code !== undefined) outcome.append(", код " + a.code + ": " + a.message);
  info.append(outcome);
  const facts = el("dl");
  pairs(facts, [["Время", r.time || "до перезапуска сервиса"], ["Вид", kinds[q.kind] || q.kind],
                ["Оплата", q.kind === "sale" ? (q.payment === "card" ? "безналичная" : "наличные" + (Number(q.cash) ? ", дано " + q.cash : "")) : undefined],
                ["Скидка", q.discount ? q.discount + " %" : undefined],
                ["Начало", q.header && q.header.length ? q.header.join(" / ") : undefined],
                ["Конец", q.footer && q.footer.length ? q.footer.join(" / ") : undefined]]);
  info.append(facts);
  if (q.lines && q.lines.length) {
    const table = el("table", "lines", el("tr", "", el("th", "", "Наименование"), el("th", "", "Цена"), el("th", "", "Кол-во"), el("th", "", "Отдел")));
    for (const l of q.lines) table.append(el("tr", "", el("td", "", l.name), el("td", "n", Number(l.price).toFixed(2)), el("td", "n", l.quantity), el("td", "n", l.department)));
    info.append(table);
  }
  const trace = el("details", "trace", el("summary", "", "Журнал обмена с ККМ: " + (r.trace || []).length + " строк"));
  trace.append(el("pre", "", (r.trace || []).join("\n")));
  info.append(trace);
  card.append(img, info);
  return card;
}

function render(s) {
  const g = s.register || {};
  pairs($("registerState"), [["Порт", g.connected ? "открыт" : "закрыт"], ["Модель", g.model], ["Прошивка", g.firmware !== undefined ? g.firmware.toString(16).toUpperCase() : undefined],
                             ["Сетевой номер", g.network], ["Сбоев связи", g.lineErrors],
                             ["Последний сбой", g.lastFailure ? "код " + g.lastFailure.code + ": " + g.lastFailure.message : undefined]]);
  const q = s.queue || {};
  $("queueText").textContent = "Ждут ККМ: " + q.length + " из " + q.limit + ". У ККМ: " + (q.atRegister || "никого") + ".";
  $("queueKeys").replaceChildren(...(q.waiting || []).map((k) => el("li", "", k === null ? "опрос ККМ" : k)));
  const text = JSON.stringify(s.receipts || []);
  if (text === shown) return;  // open details stay open
  shown = text;
  const list = $("receipts");
  list.replaceChildren(...(s.receipts || []).map(receiptCard));
  if (!list.children.length) list.append(el("p", "muted", "Чеков ещё не было."));
}

async function refresh() {
  try {
    const r = await call("/v1/status");
    render(await r.json());
    $("updated").textContent = "обновлено " + new Date().toLocaleTimeString("ru-RU");
  } catch (e) {
    if (e.message !== "unauthorized") $("updated").textContent = "сервис не отвечает";
  }
}
async function start() {
  $("login").hidden = true;
  $("main").hidden = false;
  $("logout").hidden = false;
  await refresh();
  if (sessionStorage.getItem(TOKEN) && !timer) timer = setInterval(refresh, 3000);
}

$("login").addEventListener("submit", (e) => {
  e.preventDefault();
  sessionStorage.setItem(TOKEN, $("token").value.trim());
  $("token").value = "";
  start();
});
$("logout").addEventListener("click", () => logout(""));
$("ask").addEventListener("click", async () => {
  $("registerInfo").replaceChildren(el("dt", "", "Опрос"), el("dd", "", "ждёт очереди…"));
  try {
    const r = await call("/v1/register");
    const i = await r.json();
    if (r.ok) pairs($("registerInfo"), [["Модель", i.model], ["Заводской номер", i.serial], ["Часы ККМ", i.clock],
                                        ["Смена", i.shift], ["Последний чек", i.receipt], ["Скидка", i.discountAllowed ? "разрешена" : "не разрешена"]]);
    else pairs($("registerInfo"), [["Опрос", "не удался: код " + i.code + ", " + i.message]]);
  } catch (e) {
    if (e.message !== "unauthorized") pairs($("registerInfo"), [["Опрос", "сервис не отвечает"]]);
  }
});

if (sessionStorage.getItem(TOKEN)) start(); else showLogin("");
</script>
</body>
</html>
)page";
}

}  // namespace svc
