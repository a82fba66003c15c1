// Fiches d'essai de n'importe quel module, tirées de sa définition (modules/*.json), posées
// par le cœur en lots de 1 000 (enregistrer_fiches, une transaction par lot).
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { commande } from './outils-banc.mjs';

const ici = dirname(fileURLToPath(import.meta.url));
export const MODULES = [1, 2, 3, 4, 5].map((n) => JSON.parse(readFileSync(join(ici, `../../modules/module${n}.json`), 'utf8')));

const deux = (n) => String(n).padStart(2, '0');
const mots = ['iroko', 'sapelli', 'wengé', 'okoumé', 'ébène', 'acajou', 'limba', 'padouk'];

/** Fiche i du module : valeurs variées et déterministes, de chaque type de champ. */
export function ficheEssai(module, i) {
  const f = {};
  for (const c of module.champs) {
    switch (c.type) {
      case 'date': f[c.cle] = `${deux(1 + (i % 28))}/${deux(1 + ((i * 7) % 12))}/${2020 + (i % 7)}`; break;
      case 'select': case 'statut': f[c.cle] = c.options[(i * 3 + c.cle.length) % c.options.length]; break;
      case 'montant': f[c.cle] = 1000 * (1 + ((i * 37) % 500)); break;
      case 'entier': f[c.cle] = (i * 13) % 90; break;
      case 'calcule': break;
      case 'textarea': f[c.cle] = `Note ${i} : ${mots[i % mots.length]} raboté, vernis satiné deux couches, livraison au domicile.`; break;
      default:
        f[c.cle] = i === 0 || !c.auto ? `${c.libelle.split(' ')[0]} ${mots[(i * 5) % mots.length]} ${(i * 7919) % 100003}` : `${c.auto.prefixe ?? 'REF'}-${String(i).padStart(6, '0')}`;
    }
  }
  return f;
}

/** Pose `nb` fiches dans la table du module ; rend la durée en secondes. */
export async function poserFiches(origine, module, nb) {
  const t0 = performance.now();
  for (let debut = 0; debut < nb; debut += 1000) {
    const lot = [];
    for (let i = debut; i < Math.min(nb, debut + 1000); i++) lot.push(ficheEssai(module, i));
    await commande(origine, 'enregistrer_fiches', { table: module.table, fiches: lot });
  }
  return (performance.now() - t0) / 1000;
}
