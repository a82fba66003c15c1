// Demandes de titre (certificat d'un module, diplôme de fin de formation) et textes de leur
// aperçu à l'écran. Le PDF est rendu par le cœur avec ses propres textes.
import { referenceCertificat, referenceDiplome, type ResultatGarde } from '@/features/formation/domain/notation';

export type TypeTitre = 'certificat' | 'diplome';

export interface DemandeTitre {
  typeTitre: TypeTitre;
  apprenant: string;
  moduleNom?: string;
  note?: number;
  dateReussite: string;
  dateDelivrance: string;
  reference: string;
}

export function demandeCertificat(
  apprenant: string,
  module: { id: string; nom: string },
  garde: ResultatGarde,
  aujourdhui: string,
): DemandeTitre {
  return {
    typeTitre: 'certificat',
    apprenant,
    moduleNom: module.nom,
    note: garde.note ?? 0,
    dateReussite: garde.date_reussite ?? aujourdhui,
    dateDelivrance: garde.date_delivrance ?? aujourdhui,
    // Sans référence gardée (jamais le cas d'un module réussi) : la forme sans chiffres.
    reference: garde.reference ?? referenceCertificat(module.id, 0).replace(/-\d{4}$/, ''),
  };
}

/** Chaque ouverture tire une nouvelle référence. */
export function demandeDiplome(apprenant: string, aujourdhui: string, maintenantMs: number): DemandeTitre {
  return {
    typeTitre: 'diplome',
    apprenant,
    dateReussite: aujourdhui,
    dateDelivrance: aujourdhui,
    reference: referenceDiplome(maintenantMs),
  };
}

export function nomFichierTitre(d: DemandeTitre): string {
  return `${d.typeTitre === 'certificat' ? 'Certificat' : 'Diplome'}-KORVAN-${d.reference}.pdf`;
}

export interface TextesApercu {
  titreDialogue: string;
  entete: string;
  declaration: string;
}

export function textesApercu(d: DemandeTitre, editeur: string, produit: string): TextesApercu {
  if (d.typeTitre === 'certificat') {
    return {
      titreDialogue: 'Certificat de réussite KORVAN',
      entete: 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE',
      declaration: `${editeur} certifie que ${d.apprenant} a réussi le module « ${d.moduleNom ?? ''} » de ${produit} avec la note vérifiée de ${d.note ?? 0}/20.`,
    };
  }
  return {
    titreDialogue: 'Diplôme officiel KORVAN',
    entete: 'DIPLÔME OFFICIEL KORVAN DE FIN DE FORMATION',
    declaration: `${editeur} certifie que ${d.apprenant} a réussi l'intégralité des 5 modules de formation à l'utilisation de ${produit}.`,
  };
}
