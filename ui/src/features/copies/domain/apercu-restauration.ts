// Ce qu'une copie à restaurer contient, dit en phrases avant la confirmation, et la saisie
// du fichier et de la phrase. Règles pures.
import type { ApercuInstallation } from '@/shared/donnees/copies';
import { texteInstantCopie, decompositionLocale, type DecomposerInstant } from '@/features/copies/domain/ligne-copie';

export const TEXTE_REMPLACEMENT =
  "L'installation de cet appareil sera remplacée en entier par celle de la copie ; l'ancienne base est gardée à côté, dans le dossier de données. Le programme redémarre ensuite : déverrouillez avec le PIN que la copie contient.";
export const TEXTE_REDEMARRAGE = 'Installation restaurée : redémarrage du programme…';

const pluriel = (n: number, un: string, plusieurs: string) => `${n.toLocaleString('fr-FR')} ${n > 1 ? plusieurs : un}`;

export function lignesApercu(a: ApercuInstallation, decomposer: DecomposerInstant = decompositionLocale): string[] {
  const lignes = [
    `Organisation : ${a.organisme || '(non renseignée)'}`,
    a.derniereActivite ? `Dernière activité : ${texteInstantCopie(a.derniereActivite, decomposer)}` : 'Dernière activité : aucune',
    `Comptes : ${a.comptes}`,
    `Journal d'audit : ${pluriel(a.entreesJournal, 'entrée', 'entrées')}, chaîne vérifiée`,
  ];
  for (const m of a.modules) lignes.push(`${m.nom} : ${pluriel(m.fiches, 'fiche', 'fiches')}`);
  return lignes;
}

/** Refus de la saisie avant tout appel au cœur, ou "" quand elle peut partir. */
export function erreurSaisieRestauration(chemin: string, phrase: string): string {
  if (!chemin.trim()) return 'Choisissez le fichier de copie à restaurer.';
  if ([...phrase].length < 6) return 'La phrase des copies doit contenir au moins 6 caractères.';
  return '';
}
