import { describe, expect, it } from 'vitest';
import type { MesureurTexte } from '@/shared/affichage/mesure-texte';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { colonnesTelephone } from '@/features/modules/domain/colonnes-telephone';
import { etenduesTotaux, largeursTelephone } from '@/features/modules/domain/largeurs-telephone';
import { formaterMontant } from '@/features/modules/domain/nombres';
import { totauxTelephone } from '@/features/modules/domain/totaux-telephone';

// Un pixel par caractère, deux en gras : les largeurs se lisent sur les textes.
const mesurer: MesureurTexte = (texte, police) => [...texte].length * (police.graisse >= 600 ? 2 : 1);
const MARGES = 7;
const MARQUE_TRI = 4; // « ▼» en gras

describe('largeurs minimales du tableau téléphone', () => {
  const module1 = trouverModule('module1') as ConfigModule;
  const colonnes1 = colonnesTelephone(module1); // Réf., Date, Total

  it('un code, une date et un montant comptent entiers, les en-têtes aussi', () => {
    const lignes = [
      { id: 'a', numero_commande: 'CMD-ZTR-00012345678', date_commande: '2026-11-22', montant_total: 310000 },
      { id: 'b', numero_commande: 'C-1', date_commande: '', montant_total: 12 },
    ];
    const [ref, date, total] = largeursTelephone(colonnes1, lignes, 'FCFA', null, mesurer);
    expect(ref).toBe('CMD-ZTR-00012345678'.length + MARGES);
    expect(date).toBe(Math.max('2026-11-22'.length, 2 * 'Date'.length + MARQUE_TRI) + MARGES);
    expect(total).toBe(Math.max(formaterMontant(310000, 'FCFA').length, 2 * 'Total'.length + MARQUE_TRI) + MARGES);
  });

  it('la somme prend aussi la colonne vide à sa gauche ; elle n’élargit la sienne que de ce qui manque encore', () => {
    const ligne = (id: string, montant: number) => ({ id, numero_commande: 'C-1', date_commande: '2026-11-22', montant_total: montant });
    const date = Math.max('2026-11-22'.length, 2 * 'Date'.length + MARQUE_TRI) + MARGES;
    const cas: { nom: string; montants: number[]; ref: number; total: number }[] = [
      // « 1 234 FCFA » et « 2 468 FCFA » ; le libellé « Total (2) » se replie : « (2) » en gras.
      { nom: 'somme qui tient dans les deux colonnes', montants: [1234, 1234], ref: Math.max(3, 2 * 'Réf.'.length + MARQUE_TRI) + MARGES, total: 2 * 'Total'.length + MARQUE_TRI + MARGES },
      {
        nom: 'somme de treize chiffres, plus large que les deux',
        montants: [6_262_500_000_000, 6_262_500_000_000],
        ref: Math.max(3, 2 * 'Réf.'.length + MARQUE_TRI) + MARGES,
        total: 2 * formaterMontant(12_525_000_000_000, 'FCFA').length + MARGES - date,
      },
    ];
    for (const c of cas) {
      const lignes = c.montants.map((m, i) => ligne(String(i), m));
      const totaux = totauxTelephone(colonnes1, lignes, 'FCFA');
      const largeurs = largeursTelephone(colonnes1, lignes, 'FCFA', totaux, mesurer);
      expect({ nom: c.nom, largeurs }).toEqual({ nom: c.nom, largeurs: [c.ref, date, Math.max(c.total, formaterMontant(c.montants[0] ?? 0, 'FCFA').length + MARGES)] });
    }
  });

  it('étendues des cases des totaux : un montant prend les colonnes vides juste à sa gauche', () => {
    const colonne = (cle: string, estArgent: boolean) => ({ cle, champ: undefined, entete: cle, estArgent, alignement: 'left' as const });
    const cas: { nom: string; colonnes: ReturnType<typeof colonne>[]; montants: Record<string, string>; etendues: number[] }[] = [
      { nom: 'code, date, montant', colonnes: [colonne('ref', false), colonne('date', false), colonne('m', true)], montants: { m: '1 FCFA' }, etendues: [1, 0, 2] },
      { nom: 'deux montants côte à côte', colonnes: [colonne('ref', false), colonne('a', true), colonne('b', true)], montants: { a: '1 FCFA', b: '2 FCFA' }, etendues: [1, 1, 1] },
      { nom: 'montant puis colonne vide', colonnes: [colonne('ref', false), colonne('m', true), colonne('statut', false)], montants: { m: '1 FCFA' }, etendues: [1, 1, 1] },
      { nom: 'prix à l’unité sans somme', colonnes: [colonne('ref', false), colonne('p', true), colonne('m', true)], montants: { m: '1 FCFA' }, etendues: [1, 0, 2] },
    ];
    for (const c of cas) {
      expect({ nom: c.nom, etendues: etenduesTotaux(c.colonnes, { libelle: 'Total (1)', montants: c.montants }) }).toEqual({ nom: c.nom, etendues: c.etendues });
    }
    expect(etenduesTotaux(colonnes1, null)).toEqual([1, 1, 1]);
  });

  it('un texte libre compte son mot le plus long, borné ; un statut, son mot le plus long dans le badge', () => {
    const module4 = trouverModule('module4') as ConfigModule;
    const colonnes4 = colonnesTelephone(module4); // Code fiche, Nom / Raison, Statut
    const court = [{ id: 'a', code_fiche: 'P1', nom_complet: 'Jean Okemba-Louzolo', statut: 'Actif à l’atelier' }];
    const [, nom, statut] = largeursTelephone(colonnes4, court, 'FCFA', null, mesurer);
    expect(nom).toBe(Math.max('Okemba-Louzolo'.length, 2 * 'Raison'.length + MARQUE_TRI) + MARGES);
    expect(statut).toBe(Math.max(2 * 'l’atelier'.length + 12, 2 * 'Statut'.length + MARQUE_TRI) + MARGES);
    const long = [{ id: 'b', code_fiche: 'P2', nom_complet: 'x'.repeat(500), statut: '' }];
    expect(largeursTelephone(colonnes4, long, 'FCFA', null, mesurer)[1]).toBe(84 + MARGES);
  });
});
