// Conflits Wi-Fi (réponses 409) en attente du choix de l'utilisateur, gardés dans les
// préférences locales : un rechargement, « Reporter » ou le retour ne font plus disparaître la
// version du collaborateur, que la boîte promet de ne jamais écraser en silence.
import { lireConflit, type ConflitSync } from '@/shared/donnees/synchronisation';
import { lireJson, type Stockage } from '@/shared/stockage/stockage';

export const CLE_CONFLITS_WIFI = 'korvan-wifi-conflits-en-attente';

export function lireConflitsWifi(stockage: Stockage): ConflitSync[] {
  const brut = lireJson(stockage, CLE_CONFLITS_WIFI);
  if (!Array.isArray(brut)) return [];
  const lus: ConflitSync[] = [];
  for (const e of brut) {
    const c = lireConflit(e);
    if (c && c.source === 'wifi') lus.push(c);
  }
  return lus;
}

/** Ajoute des conflits : celui d'une fiche déjà en attente (table et id) la remplace à sa place. */
export function ajouterConflitsWifi(stockage: Stockage, nouveaux: readonly ConflitSync[]): ConflitSync[] {
  const liste = lireConflitsWifi(stockage);
  if (nouveaux.length === 0) return liste;
  for (const c of nouveaux) {
    const i = liste.findIndex((e) => e.table === c.table && e.id === c.id);
    if (i >= 0) liste[i] = c;
    else liste.push(c);
  }
  stockage.ecrire(CLE_CONFLITS_WIFI, JSON.stringify(liste));
  return liste;
}

/** Retire le conflit d'une fiche, une fois le choix fait. */
export function retirerConflitWifi(stockage: Stockage, table: string, id: string): ConflitSync[] {
  const liste = lireConflitsWifi(stockage).filter((c) => !(c.table === table && c.id === id));
  if (liste.length === 0) stockage.retirer(CLE_CONFLITS_WIFI);
  else stockage.ecrire(CLE_CONFLITS_WIFI, JSON.stringify(liste));
  return liste;
}
