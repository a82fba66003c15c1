import { describe, expect, it } from 'vitest';
import type { MesureurTexte } from '@/shared/affichage/mesure-texte';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { colonnesTelephone } from '@/features/modules/domain/colonnes-telephone';
import { largeursTelephone } from '@/features/modules/domain/largeurs-telephone';
import { formaterMontant } from '@/features/modules/domain/nombres';
import { totauxTelephone } from '@/features/modules/domain/totaux-telephone';

// Un pixel par caractère, deux en gras : les largeurs se lisent sur les textes.
const mesurer: MesureurTexte = (texte, police) => [...texte].length * (police.graisse >= 600 ? 2 : 1);
const MARGES = 7;
const MARQUE_TRI = 4; // « ▼» en gras

describe('largeurs minimales du tableau téléphone', () => {
  const module1 = trouverModule('module1') as ConfigModule;
  const colonnes1 = colonnesTelephone(module1); // Réf., Date, Total

  it('un code, une date et un montant comptent entiers ; les totaux et les en-têtes aussi', () => {
    const lignes = [
      { id: 'a', numero_commande: 'CMD-ZTR-00012345678', date_commande: '2026-11-22', montant_total: 310000 },
      { id: 'b', numero_commande: 'C-1', date_commande: '', montant_total: 12 },
    ];
    const totaux = totauxTelephone(colonnes1, lignes, 'FCFA');
    const [ref, date, total] = largeursTelephone(colonnes1, lignes, 'FCFA', totaux, mesurer);
    expect(ref).toBe('CMD-ZTR-00012345678'.length + MARGES);
    expect(date).toBe(Math.max('2026-11-22'.length, 2 * 'Date'.length + MARQUE_TRI) + MARGES);
    // « Total (2) » en gras est plus étroit que la somme en gras.
    expect(total).toBe(2 * formaterMontant(310012, 'FCFA').length + MARGES);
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
