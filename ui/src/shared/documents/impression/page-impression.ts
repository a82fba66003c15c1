// Page HTML d'impression d'une demande de document A4 : bande, en-tête, titre, tableau,
// signature et pied. Les valeurs viennent des fiches et de la structure, donc d'une sauvegarde
// restaurée ou du réseau local : chaque texte et chaque valeur d'attribut est échappé, les
// attributs sont entre guillemets doubles, une image n'est reprise que si son adresse est une
// image PNG, JPEG ou WebP en Base64, et la politique de sécurité de la page interdit tout script.
import { largeursColonnesApercu, MARGES_CSS, styleCorps, styleEntete, type StyleCellule } from '@/shared/documents/apercu/cellules-apercu';
import { nombrePagesApercu, rangeesDeLaPage } from '@/shared/documents/apercu/pagination-apercu';
import { decoupageDocument } from '@/shared/documents/pagination-document';
import type { DemandeDocumentA4, Densite, Orientation } from '@/shared/documents/demande-document';
import { formatA4, GEOMETRIES_A4, orientationOuPortrait } from '@/shared/documents/geometrie-a4';
import { srcImageSure } from '@/shared/documents/image-sure';

/** « & », « < », « > » et le guillemet double en entités : sûr dans un texte comme dans un attribut entre guillemets doubles. */
export function echapperHtml(texte: string): string {
  return texte.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

// Une valeur qui n'est pas du texte (demande mal formée) s'imprime vide plutôt que « [object Object] ».
const texte = (v: unknown): string => (typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : '');
const liste = <T>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : []);

function attributs(a: Readonly<Record<string, string>>): string {
  return Object.entries(a)
    .map(([nom, valeur]) => ` ${nom}="${echapperHtml(valeur)}"`)
    .join('');
}

function balise(nom: string, a: Readonly<Record<string, string>>, contenu: string): string {
  return `<${nom}${attributs(a)}>${contenu}</${nom}>`;
}

const styleCss = (s: StyleCellule): string => `text-align:${s.textAlign};vertical-align:${s.verticalAlign};padding:${s.padding}`;

const H_VALIDES: readonly string[] = ['left', 'center', 'right'];

// Totaux : l'alignement de la colonne (sinon à gauche), au milieu, la marge de la densité.
function styleTotauxImpression(d: DemandeDocumentA4, colonne: number): StyleCellule {
  const h = d.alignements?.[colonne];
  const densite: Densite = d.densiteTableau !== undefined && Object.hasOwn(MARGES_CSS, d.densiteTableau) ? d.densiteTableau : 'normal';
  return {
    textAlign: typeof h === 'string' && H_VALIDES.includes(h) ? h : 'left',
    verticalAlign: 'middle',
    padding: MARGES_CSS[densite],
  };
}

function feuilleDeStyle(o: Orientation): string {
  const marge = GEOMETRIES_A4[o].margeCssMm;
  return [
    `@page{size:A4 ${o};margin:${marge}mm}`,
    '*{box-sizing:border-box}',
    'html,body{margin:0;background:#fff}',
    'body{font-family:Inter,Arial,sans-serif;color:#111318;-webkit-print-color-adjust:exact;print-color-adjust:exact}',
    '.bande{display:flex;height:5px;margin-bottom:10px}',
    '.bande span:first-child{width:74%;background:#1D3F91}.bande span:last-child{flex:1;background:#E8A808}',
    '.entete{display:grid;grid-template-columns:1fr auto 1fr;column-gap:14px;align-items:start;padding-bottom:12px;border-bottom:2px solid #1D3F91;margin-bottom:16px}',
    '.organisme{font-weight:800;color:#1D3F91;font-size:15px}',
    '.logo{text-align:center}.logo img{max-height:54px;max-width:110px;object-fit:contain}',
    '.droite{text-align:right;font-size:11.5px;color:#334155;white-space:pre-line}',
    '.titre{text-align:center;font-size:16px;text-transform:uppercase;margin:0 0 14px}',
    `table{width:100%;border-collapse:collapse;table-layout:fixed;border:1pt solid #64748B;font-size:${o === 'landscape' ? 11 : 12}px}`,
    'thead{display:table-header-group}tr{break-inside:avoid;page-break-inside:avoid}',
    'th,td{overflow-wrap:anywhere;word-break:break-word;white-space:pre-line}',
    'th{color:#fff;background:#1D3F91;border:0.75pt solid #93A8D8}',
    'td{border:0.75pt solid #94A3B8}',
    'tbody tr:nth-child(even) td{background:#F8FAFC}',
    'tr.totaux td{background:#E4E7EC;font-weight:bold}',
    '.suite{break-before:page;page-break-before:always}',
    '.mention-finale{margin:12px 0 0;font-style:italic;font-size:12.5px}',
    '.signature{width:270px;margin:24px 0 0 auto;text-align:center;font-size:12px;break-inside:avoid;page-break-inside:avoid}',
    '.signature p{margin:0}.fonction{font-weight:bold;margin-top:4px!important}',
    '.images{display:flex;justify-content:center;align-items:center;gap:12px;margin:8px 0}',
    '.images .sig{max-height:66px;max-width:130px}.images .cachet{max-height:76px;max-width:76px}',
    '.importee{font-size:10px;font-style:italic;color:#64748B}',
    '.manuscrit{font-size:11px;color:#64748B;margin:26px 0 34px!important}',
    '.signataire{font-weight:800;color:#1D3F91;margin-top:6px!important}',
    '.pied{display:flex;justify-content:space-between;margin-top:20px;padding-top:8px;border-top:1px solid #CBD5E1;font-size:10.5px;color:#5A6070}',
  ].join('\n');
}

function entete(d: DemandeDocumentA4): string {
  const s = d.structure;
  const logo = s.afficherLogo === true ? srcImageSure(s.logoDataUrl) : undefined;
  const droite = [texte(s.mentionsDroite), texte(d.reference) !== '' ? `Réf. : ${texte(d.reference)}` : '', `Date : ${texte(d.dateDocument)}`]
    .filter((l) => l.trim() !== '')
    .join('\n');
  return balise(
    'header',
    { class: 'entete' },
    balise('div', { class: 'organisme' }, echapperHtml(texte(s.nomOrganisme))) +
      balise('div', { class: 'logo' }, logo ? `<img${attributs({ src: logo, alt: 'Logo' })}>` : '') +
      balise('div', { class: 'droite' }, echapperHtml(droite)),
  );
}

function cellule(nom: 'th' | 'td', valeur: unknown, style: StyleCellule): string {
  return balise(nom, { style: styleCss(style) }, echapperHtml(texte(valeur)));
}

// Un tableau par page de l'aperçu (16 rangées en portrait, 10 en paysage), chacun avec sa
// rangée d'en-tête : l'impression se coupe là où l'aperçu se coupe, et « Page n / n » du pied
// dit vrai tant qu'aucune rangée ne déborde de sa page.
function tableaux(d: DemandeDocumentA4, decoupage: readonly number[]): string {
  const nombrePages = nombrePagesApercu(decoupage);
  const entetes = liste<unknown>(d.entetes);
  const lignes = liste<unknown>(d.lignes);
  const largeurs = largeursColonnesApercu({
    ...d,
    entetes: entetes.map(texte),
    largeursColonnes: Array.isArray(d.largeursColonnes) ? d.largeursColonnes.map(texte) : undefined,
  });
  const colgroup = balise('colgroup', {}, largeurs.map((l) => `<col${attributs({ style: `width:${l}` })}>`).join(''));
  const thead = balise('thead', {}, balise('tr', {}, entetes.map((e, i) => cellule('th', e, styleEntete(d, i))).join('')));
  const totaux = liste<unknown>(d.ligneTotaux);
  const morceaux: string[] = [];
  for (let page = 0; page < nombrePages; page++) {
    const { debut, fin } = rangeesDeLaPage(decoupage, page + 1);
    const rangees = lignes.slice(debut, fin).map((ligne, j) => {
      const cellules = liste<unknown>(ligne);
      return balise('tr', {}, entetes.map((_, c) => cellule('td', cellules[c], styleCorps(d, debut + j, c))).join(''));
    });
    if (page === nombrePages - 1 && totaux.length > 0) {
      rangees.push(balise('tr', { class: 'totaux' }, entetes.map((_, c) => cellule('td', totaux[c], styleTotauxImpression(d, c))).join('')));
    }
    morceaux.push(balise('table', page === 0 ? {} : { class: 'suite' }, colgroup + thead + balise('tbody', {}, rangees.join(''))));
  }
  return morceaux.join('');
}

function signature(d: DemandeDocumentA4): string {
  const s = d.structure;
  const ville = texte(s.villeSignature).trim() !== '' ? texte(s.villeSignature) : '________';
  const fonction = texte(s.signataireFonction).trim() !== '' ? texte(s.signataireFonction) : 'Le Responsable';
  const imgSignature = s.apposerSignature === true ? srcImageSure(s.signatureDataUrl) : undefined;
  const imgCachet = s.apposerCachet === true ? srcImageSure(s.cachetDataUrl) : undefined;
  const nom = [texte(s.signataireTitre), texte(s.signataireNom)].map((t) => t.trim()).filter(Boolean).join(' ');
  let milieu: string;
  if (imgSignature || imgCachet) {
    const images =
      (imgSignature ? `<img${attributs({ class: 'sig', src: imgSignature, alt: 'Signature' })}>` : '') +
      (imgCachet ? `<img${attributs({ class: 'cachet', src: imgCachet, alt: 'Cachet' })}>` : '');
    milieu = balise('div', { class: 'images' }, images) + balise('p', { class: 'importee' }, 'Signature importée');
  } else {
    milieu = balise('p', { class: 'manuscrit' }, 'Signature et cachet');
  }
  return balise(
    'div',
    { class: 'signature' },
    balise('p', {}, echapperHtml(`Fait à ${ville}, le ${texte(d.dateDocument)}`)) +
      balise('p', { class: 'fonction' }, echapperHtml(fonction)) +
      milieu +
      (nom !== '' ? balise('p', { class: 'signataire' }, echapperHtml(nom)) : ''),
  );
}

/** La page d'impression de la demande, dans son orientation (portrait à défaut). */
export function documentImpression(demandeRecue: DemandeDocumentA4): string {
  const d: DemandeDocumentA4 = { ...demandeRecue, orientation: orientationOuPortrait(demandeRecue.orientation) };
  const decoupage = decoupageDocument(d);
  const nombrePages = nombrePagesApercu(decoupage);
  const corps =
    '<div class="bande"><span></span><span></span></div>' +
    entete(d) +
    balise('h1', { class: 'titre' }, echapperHtml(texte(d.titre))) +
    tableaux(d, decoupage) +
    (texte(d.mentionFinale).trim() !== '' ? balise('p', { class: 'mention-finale' }, echapperHtml(texte(d.mentionFinale))) : '') +
    (d.signable === true ? signature(d) : '') +
    balise('footer', { class: 'pied' }, balise('span', {}, formatA4(d.orientation)) + balise('span', {}, `Page ${nombrePages} / ${nombrePages}`));
  return (
    '<!DOCTYPE html>' +
    '<html lang="fr"><head><meta charset="utf-8">' +
    `<meta${attributs({ 'http-equiv': 'Content-Security-Policy', content: "default-src 'none'; img-src data:; style-src 'unsafe-inline'" })}>` +
    balise('title', {}, echapperHtml(texte(d.titre))) +
    balise('style', {}, feuilleDeStyle(d.orientation)) +
    '</head>' +
    balise('body', {}, corps) +
    '</html>'
  );
}
