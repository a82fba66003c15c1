import { describe, expect, it, vi } from 'vitest';
import { STRUCTURE_DEFAUT } from '@/shared/comptes/compte';
import type { Fiche } from '@/shared/donnees/fiche';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { adresseWhatsApp, MESSAGE_WHATSAPP_ENVOYE, ouvrirWhatsApp, resumeWhatsApp } from '@/shared/documents/whatsapp';

function module(id: string): ConfigModule {
  const m = trouverModule(id);
  if (!m) throw new Error(id);
  return m;
}

const STRUCTURE = { ...STRUCTURE_DEFAUT, niveaux: [], nomOrganisme: 'Atelier Iroko' };
// Numéro d'assistance de l'éditeur, en chiffres.
const ASSISTANCE = '242065124890';

describe('resumeWhatsApp', () => {
  it('en-tête en gras, puis les champs remplis dans l’ordre, montants au format monétaire', () => {
    const fiche: Fiche = {
      id: 'x', version_enregistrement: 3,
      numero_commande: 'CMD-001', nom_client: '  Famille Okemba ', date_commande: '',
      quantite: 2, prix_unitaire: 120000, montant_total: 240000, montant_verse: 0, reste_a_payer: '   ',
      observations: 'Lit 3 places\nvernis satiné',
    };
    expect(resumeWhatsApp(module('module1'), fiche, STRUCTURE)).toBe(
      [
        '*Atelier Iroko — Commande menuiserie*',
        '- N° commande / devis : CMD-001',
        '- Client particulier / Chantier :   Famille Okemba ',
        '- Nb pièces : 2',
        '- Prix unitaire ouvrage : 120 000 FCFA',
        '- Total commande : 240 000 FCFA',
        '- Avance reçue : 0 FCFA',
        '- Dimensions (cm), vernis & pose : Lit 3 places\nvernis satiné',
      ].join('\n'),
    );
  });

  it('module 4 sans rémunération : pas de ligne pour elle ; devise de la structure', () => {
    const fiche: Fiche = { id: 'y', code_fiche: 'APP-01', nom_complet: 'Jean Milandou', telephone: '+242 06 000 00 00', statut: 'Actif' };
    const texte = resumeWhatsApp(module('module4'), fiche, { ...STRUCTURE, devise: 'XAF' });
    expect(texte).not.toContain('Prime / Conditions');
    expect(texte.split('\n')).toEqual([
      '*Atelier Iroko — Apprenti / Contact*',
      '- Code fiche : APP-01',
      '- Nom / Raison sociale : Jean Milandou',
      '- Téléphone / WhatsApp : +242 06 000 00 00',
      '- Statut : Actif',
    ]);
    expect(resumeWhatsApp(module('module1'), { montant_total: 5000 }, { ...STRUCTURE, devise: 'XAF' })).toContain('- Total commande : 5 000 XAF');
  });
});

describe('adresseWhatsApp', () => {
  it.each([
    ['sans numéro', undefined, `https://wa.me/${ASSISTANCE}?text=`],
    ['numéro vide', '', `https://wa.me/${ASSISTANCE}?text=`],
    ['plus et espaces seulement', ' + ', `https://wa.me/${ASSISTANCE}?text=`],
    ['plus et espaces', '+242 06 123 45 67', 'https://wa.me/242061234567?text='],
    ['tirets et parenthèses', '(242) 06-12', 'https://wa.me/2420612?text='],
  ])('%s', (_cas, numero, debut) => {
    expect(adresseWhatsApp('', numero)).toBe(debut);
  });

  it('le message est encodé comme composant d’adresse', () => {
    expect(adresseWhatsApp('*A & B* — 10 000 FCFA\n- x : y?#', '1')).toBe(
      'https://wa.me/1?text=*A%20%26%20B*%20%E2%80%94%2010%20000%20FCFA%0A-%20x%20%3A%20y%3F%23',
    );
  });
});

describe('ouvrirWhatsApp', () => {
  it('passe l’adresse à l’ouvreur et annonce toujours la réussite', async () => {
    const ouvrir = vi.fn(async () => 'systeme');
    await expect(ouvrirWhatsApp(ouvrir, 'Bonjour', '+242 06')).resolves.toBe(MESSAGE_WHATSAPP_ENVOYE);
    expect(ouvrir).toHaveBeenCalledWith('https://wa.me/24206?text=Bonjour');
    const echec = vi.fn(async () => {
      throw new Error('refus');
    });
    await expect(ouvrirWhatsApp(echec, 'Bonjour')).resolves.toBe(MESSAGE_WHATSAPP_ENVOYE);
    expect(echec).toHaveBeenCalledWith(`https://wa.me/${ASSISTANCE}?text=Bonjour`);
  });
});
