import { describe, expect, it } from 'vitest';
import { modulesAtelier, trouverModule } from '@/shared/modules/modules-atelier';
import type { ChampModule, ConfigModule } from '@/shared/modules/types';
import {
  estimerLargeur,
  estMontantPresentation,
  noteUnite,
  presenterChamp,
  presenterChampDate,
} from '@/features/modules/domain/presentation-champ';

function champ(partiel: Partial<ChampModule>): ChampModule {
  return { cle: 'c', libelle: 'Libellé', type: 'texte', obligatoire: false, court: false, options: [], ...partiel };
}

function champDe(idModule: string, cle: string): ChampModule {
  const c = (trouverModule(idModule) as ConfigModule).champs.find((x) => x.cle === cle);
  if (!c) throw new Error(`${idModule}.${cle} absent`);
  return c;
}

// Libellés que la règle raccourcit ou complète, avec FCFA ; tous les autres restent tels quels.
const LIBELLES_CHANGES: Readonly<Record<string, string>> = {
  'module1.nom_client': 'Client particulier /',
  'module1.prix_unitaire': 'Prix unitaire ouvrage (FCFA)',
  'module1.montant_total': 'Total commande (FCFA)',
  'module1.montant_verse': 'Avance reçue (FCFA)',
  'module1.reste_a_payer': 'Reste à payer (FCFA)',
  'module1.observations': 'Dimensions',
  'module2.designation': 'Nom modèle / Ouvrage',
  'module2.cout_revient': 'Coût bois (FCFA)',
  'module2.prix_unitaire': 'Prix de vente atelier (FCFA)',
  'module2.marge_unitaire': 'Marge nette',
  'module2.delai_jours': 'Délai moyen',
  'module2.observations': 'Planches nécessaires &',
  'module3.designation': 'Bois / Vernis /',
  'module3.prix_unitaire': 'Prix achat unitaire (FCFA)',
  'module3.observations': 'Dimensions & scierie',
  'module4.observations': 'Assiduité',
  'module5.montant_entree': 'Entrée caisse (FCFA)',
  'module5.montant_sortie': 'Sortie / Dépense (FCFA)',
  'module5.observations': 'Réf. reçu / commande',
};

describe('libellés affichés des cinq modules', () => {
  const cas = modulesAtelier().flatMap((m) => m.champs.map((c) => [`${m.id}.${c.cle}`, c] as const));

  it.each(cas)('%s', (nom, c) => {
    const attendu = LIBELLES_CHANGES[nom] ?? c.libelle;
    const p = presenterChamp(c, 'FCFA');
    expect(p.libelleAffiche).toBe(attendu);
    expect(p.libelleSaisie).toBe(c.obligatoire ? `${attendu} *` : attendu);
    expect(p.libelleComplet).toBe(c.libelle);
  });

  it('la devise de la structure remplace FCFA', () => {
    expect(presenterChamp(champDe('module1', 'prix_unitaire'), 'CDF').libelleAffiche).toBe('Prix unitaire ouvrage (CDF)');
  });
});

describe('note d’unité, invite, aide, infobulle', () => {
  it.each([
    ['Dimensions (cm), vernis & pose', 'cm'],
    ['Délai moyen ( j ) (mois)', 'j'],
    ['Prix', ''],
    ['Vide ()', ''],
  ])('noteUnite(%j) = %j', (libelle, attendu) => {
    expect(noteUnite(libelle)).toBe(attendu);
  });

  it.each([
    ['module1', 'observations', 'Précisions ou notes (facultatif)', 'Cm', 'Dimensions (cm), vernis & pose — Cm'],
    ['module1', 'quantite', 'Ex. 1', 'Renseigner : nb pièces', 'Nb pièces — Renseigner : nb pièces'],
    ['module1', 'prix_unitaire', 'Ex. 25 000', 'Chiffres uniquement (espaces auto)', 'Prix unitaire ouvrage — Chiffres uniquement (espaces auto)'],
    ['module1', 'montant_total', 'Saisir total commande', 'Calcul automatique en temps réel', 'Total commande — Calcul automatique en temps réel'],
    ['module1', 'nom_client', 'Saisir client particulier /', 'Renseigner : client particulier /', 'Client particulier / Chantier — Renseigner : client particulier /'],
    ['module1', 'ouvrage_bois', "Saisir type d'ouvrage bois", 'Choisir une option', "Type d'ouvrage bois — Choisir une option"],
    ['module1', 'statut', 'Saisir avancement atelier', 'Choisir une option', 'Avancement atelier — Choisir une option'],
    ['module1', 'date_commande', 'Saisir date commande', 'Renseigner : date commande', 'Date commande — Renseigner : date commande'],
    ['module2', 'delai_jours', 'Ex. 1', 'J', 'Délai moyen (j) — J'],
    ['module2', 'observations', 'Précisions ou notes (facultatif)', 'Notes facultatives', 'Planches nécessaires & finition — Notes facultatives'],
    ['module4', 'telephone', 'Ex. +242 06 612 34 56', 'Renseigner : téléphone / whatsapp', 'Téléphone / WhatsApp — Renseigner : téléphone / whatsapp'],
  ])('%s.%s', (idModule, cle, placeholder, aide, infobulle) => {
    const p = presenterChamp(champDe(idModule, cle), 'FCFA');
    expect({ placeholder: p.placeholder, aide: p.aide, infobulle: p.infobulle }).toEqual({ placeholder, aide, infobulle });
  });

  it.each([
    // Une note de devise ou « auto » ne sert pas d'aide.
    [{ libelle: 'Total (FCFA)', type: 'calcule' as const }, 'Calcul automatique en temps réel'],
    [{ libelle: 'Code (AUTO)' }, 'Renseigner : code'],
    [{ libelle: 'Prix (xof)', type: 'montant' as const }, 'Chiffres uniquement (espaces auto)'],
    [{ libelle: 'Prix (en FCFA)', type: 'montant' as const }, 'En FCFA'],
    [{ libelle: 'Surface (m²)', type: 'entier' as const }, 'M²'],
  ])('aide de %j', (partiel, aide) => {
    expect(presenterChamp(champ(partiel), 'FCFA').aide).toBe(aide);
  });

  it('invite d’un téléphone selon le pays ; le type numérique passe avant', () => {
    expect(presenterChamp(champ({ cle: 'tel_gerant' }), 'FCFA', 'CD').placeholder).toBe('Ex. +243 81 234 5678');
    expect(presenterChamp(champ({ cle: 'WhatsApp' }), 'FCFA', 'XX').placeholder).toBe('Ex. +242 06 612 34 56');
    expect(presenterChamp(champ({ cle: 'telephone', type: 'entier' }), 'FCFA').placeholder).toBe('Ex. 1');
  });

  it('libellé vide : la clé', () => {
    const p = presenterChamp(champ({ cle: 'code_x', libelle: '  ' }), 'FCFA');
    expect(p.libelleComplet).toBe('code_x');
    expect(p.libelleAffiche).toBe('Code_x');
  });
});

describe('drapeau montant', () => {
  it.each([
    [{ type: 'montant' as const, cle: 'x' }, true],
    [{ type: 'entier' as const, cle: 'montant' }, false],
    [{ type: 'calcule' as const, cle: 'montant_total' }, true],
    [{ type: 'calcule' as const, cle: 'reste_a_payer' }, true],
    [{ type: 'calcule' as const, cle: 'part_patronale' }, true],
    [{ type: 'calcule' as const, cle: 'valeur_stock' }, false],
    [{ type: 'calcule' as const, cle: 'marge_unitaire' }, false],
    [{ type: 'calcule' as const, cle: 'moyenne_prix' }, false],
    [{ type: 'calcule' as const, cle: 'cout_pct' }, false],
    [{ type: 'calcule' as const, cle: 'x', libelle: 'Solde (XAF)' }, true],
    [{ type: 'calcule' as const, cle: 'x', libelle: 'Net en F CFA' }, true],
    [{ type: 'calcule' as const, cle: 'x', libelle: 'FCFAX' }, false],
    [{ type: 'calcule' as const, cle: 'taux_pourcent', libelle: 'Taux (FCFA)' }, false],
  ])('%j → %s', (partiel, attendu) => {
    expect(estMontantPresentation(champ(partiel))).toBe(attendu);
  });

  it('la devise est ajoutée au libellé affiché d’un montant', () => {
    expect(presenterChamp(champ({ type: 'calcule', cle: 'solde', libelle: 'Solde (FCFA)' }), 'FCFA').libelleAffiche).toBe('Solde (FCFA)');
    expect(presenterChamp(champ({ type: 'montant', libelle: 'Prix  (FCFA) net' }), 'XAF').libelleAffiche).toBe('Prix net (XAF)');
  });
});

describe('largeur estimée et demi-colonne', () => {
  it.each([
    ['MW@#%', 4.6],
    ['AZÀÂÄÇÉÈÊËÎÏÔÖÙÛÜ', 11.56],
    ['mw', 1.56],
    ["il1!.,;:'’|()[] ", 5.12],
    ['frtj-/', 2.52],
    ['a*°Œé', 2.8],
    ['Délai moyen *', 6.66],
    ['Marge nette', 5.86],
    ['', 0],
  ])('%j → %d', (texte, attendu) => {
    expect(estimerLargeur(texte)).toBe(attendu);
  });

  // « A » + 12 « a » + « r » + « m » pèse exactement 8,6.
  const LIMITE = `A${'a'.repeat(12)}rm`;

  it.each([
    [{ type: 'texte' as const, court: true, libelle: LIMITE }, true],
    [{ type: 'texte' as const, court: true, libelle: `${LIMITE}i` }, false],
    [{ type: 'texte' as const, court: true, libelle: LIMITE, obligatoire: true }, false],
    [{ type: 'texte' as const, court: false, libelle: 'Nom' }, false],
    [{ type: 'textarea' as const, libelle: 'Nom' }, false],
    [{ type: 'date' as const, libelle: LIMITE }, true],
    [{ type: 'entier' as const, libelle: 'Nb' }, true],
    [{ type: 'statut' as const, libelle: 'Statut', obligatoire: true }, true],
    [{ type: 'select' as const, libelle: 'Choix', options: ['a'.repeat(20), 'b'] }, true],
    [{ type: 'select' as const, libelle: 'Choix', options: ['a'.repeat(21)] }, false],
    // Un montant porte « (FCFA) » : la largeur le compte.
    [{ type: 'montant' as const, libelle: 'Prix' }, true],
    [{ type: 'montant' as const, libelle: 'Prix achat' }, false],
  ])('%j → %s', (partiel, attendu) => {
    const p = presenterChamp(champ(partiel), 'FCFA');
    expect(p.tientDemiColonne).toBe(attendu);
  });

  it('la largeur du libellé de saisie compte « * »', () => {
    expect(presenterChamp(champDe('module2', 'delai_jours'), 'FCFA').largeurEstimee).toBe(6.66);
  });
});

describe('champ date', () => {
  it('vu comme un champ date court, « * » quand obligatoire', () => {
    const p = presenterChampDate(champDe('module1', 'date_commande'), 'FCFA');
    expect(p.libelleSaisie).toBe('Date commande *');
    expect(p.infobulle).toBe('Date commande — Renseigner : date commande');
    const texte = presenterChampDate(champ({ libelle: 'Échéance (jour ouvré)', type: 'texte', court: false }), 'FCFA');
    expect(texte.libelleSaisie).toBe('Échéance');
    expect(texte.tientDemiColonne).toBe(true);
  });
});
