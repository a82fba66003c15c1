import { describe, expect, it } from 'vitest';
import { demandeCertificat, demandeDiplome, nomFichierTitre, textesApercu } from '@/features/formation/domain/titre';

describe('demandes de titre', () => {
  it('le certificat reprend la note, les dates et la référence gardées', () => {
    const garde = { note: 16, date_reussite: '11/12/2026', date_delivrance: '11/12/2026', reference: 'CERT-ZTR-MODULE1-0007' };
    const d = demandeCertificat('Élodie Ibara', { id: 'module1', nom: 'Commandes' }, garde, '15/12/2026');
    expect(d).toEqual({
      typeTitre: 'certificat',
      apprenant: 'Élodie Ibara',
      moduleNom: 'Commandes',
      note: 16,
      dateReussite: '11/12/2026',
      dateDelivrance: '11/12/2026',
      reference: 'CERT-ZTR-MODULE1-0007',
    });
    // Deux ouvertures : la même référence.
    expect(demandeCertificat('Élodie Ibara', { id: 'module1', nom: 'Commandes' }, garde, '16/12/2026').reference).toBe(d.reference);
    expect(nomFichierTitre(d)).toBe('Certificat-KORVAN-CERT-ZTR-MODULE1-0007.pdf');
    // Sans dates ni référence gardées : aujourd'hui et la forme sans chiffres.
    const vide = demandeCertificat('A', { id: 'module2', nom: 'Catalogue' }, {}, '15/12/2026');
    expect([vide.dateReussite, vide.dateDelivrance, vide.reference]).toEqual(['15/12/2026', '15/12/2026', 'CERT-ZTR-MODULE2']);
  });

  it('chaque ouverture du diplôme tire une nouvelle référence', () => {
    const a = demandeDiplome('Jean', '15/12/2026', 1_781_234_560_001);
    const b = demandeDiplome('Jean', '15/12/2026', 1_781_234_560_777);
    expect(a.reference).toBe('DIPL-ZTR-0001');
    expect(b.reference).toBe('DIPL-ZTR-0777');
    expect(a).toMatchObject({ typeTitre: 'diplome', dateReussite: '15/12/2026', dateDelivrance: '15/12/2026' });
    expect(nomFichierTitre(b)).toBe('Diplome-KORVAN-DIPL-ZTR-0777.pdf');
  });

  it('textes de l’aperçu', () => {
    const c = textesApercu({ typeTitre: 'certificat', apprenant: 'Jean', moduleNom: 'Stock', note: 20, dateReussite: '', dateDelivrance: '', reference: 'R' }, 'KORVAN', 'KORVAN Tavelor');
    expect(c).toEqual({
      titreDialogue: 'Certificat de réussite KORVAN',
      entete: 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE',
      declaration: 'KORVAN certifie que Jean a réussi le module « Stock » de KORVAN Tavelor avec la note vérifiée de 20/20.',
    });
    const d = textesApercu(demandeDiplome('Jean', '15/12/2026', 1), 'KORVAN', 'KORVAN Tavelor');
    expect(d).toEqual({
      titreDialogue: 'Diplôme officiel KORVAN',
      entete: 'DIPLÔME OFFICIEL KORVAN DE FIN DE FORMATION',
      declaration: "KORVAN certifie que Jean a réussi l'intégralité des 5 modules de formation à l'utilisation de KORVAN Tavelor.",
    });
  });
});
