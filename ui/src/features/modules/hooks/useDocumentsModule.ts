// Documents A4 de l'écran de module : orientations des fiches et des listes, aperçu (fiche,
// liste), impression, export PDF (fiche, sélection, depuis l'aperçu), fiche vierge et partage
// WhatsApp. Chaque action rapporte son issue par le bandeau du module ; seul « Externe » de
// l'aperçu ouvre le fichier enregistré.
import { useState } from 'react';
import type { Structure } from '@/shared/comptes/compte';
import type { ProprietesApercuA4 } from '@/shared/documents/apercu/ApercuA4';
import type { DemandeDocumentA4, SorteDocumentModule } from '@/shared/documents/demande-document';
import { documentModule, type ReglagesDocument } from '@/shared/documents/document-module';
import { echecDuRendu, exporterPdf, messageIssueExport, type DependancesExportPdf } from '@/shared/documents/exporter-pdf';
import { ficheVierge, orientationFicheVierge } from '@/shared/documents/fiche-vierge';
import type { IssueImpression } from '@/shared/documents/impression/imprimer-document';
import { MESSAGE_WHATSAPP_OUVERT, messageErreurImpression, messageImpression } from '@/shared/documents/messages-documents';
import { nomFichierExport, nomFichierPartage } from '@/shared/documents/noms-fichiers';
import { titreEtat, titreFiche, titreSelection } from '@/shared/documents/titres-documents';
import { ouvrirWhatsApp, resumeWhatsApp } from '@/shared/documents/whatsapp';
import type { Fiche } from '@/shared/donnees/fiche';
import { messageErreur } from '@/shared/message-erreur';
import type { ConfigModule } from '@/shared/modules/types';
import { memoriserOrientation, orientationMemorisee, orientationsMemorisees, type Orientation } from '@/shared/orientation/orientations';
import { echoue, reussi } from '@/shared/resultat';
import type { Stockage } from '@/shared/stockage/stockage';

/** Ce qui sort de la page : PDF, impression, liens. Remplacé dans les essais. */
export interface DependancesDocumentsEcran {
  // Relues à chaque export : le pont peut apparaître après le montage.
  exportPdf(): DependancesExportPdf;
  imprimer(demande: DemandeDocumentA4): Promise<IssueImpression>;
  ouvrirLien(url: string): Promise<unknown>;
}

export interface ParametresDocumentsModule {
  module: ConfigModule;
  structure: Structure;
  stockage: Stockage;
  maintenant: () => Date;
  alignement: ReglagesDocument;
  // Message du bandeau, montré par l'aperçu quand il n'a pas le sien.
  message: string | null;
  annoncer(message: string): void;
  dependances: DependancesDocumentsEcran;
}

// Document ouvert dans l'aperçu : ses fiches sont celles du moment de l'ouverture.
type ApercuOuvert = { sorte: SorteDocumentModule; fiches: readonly Fiche[] } | null;

export function useDocumentsModule(p: ParametresDocumentsModule) {
  const { module, structure, stockage, maintenant, dependances } = p;
  const [orientations, setOrientations] = useState(() => orientationsMemorisees(stockage));
  // L'orientation des listes choisie depuis l'entrée dans le module, pour la fiche vierge.
  const [listeChoisie, setListeChoisie] = useState<Orientation | null>(null);
  const [apercu, setApercu] = useState<ApercuOuvert>(null);

  function choisirOrientation(sorte: SorteDocumentModule, o: Orientation) {
    memoriserOrientation(stockage, sorte, o);
    setOrientations((prec) => ({ ...prec, [sorte]: o }));
    if (sorte === 'liste') setListeChoisie(o);
  }

  function demande(sorte: SorteDocumentModule, fiches: readonly Fiche[], titre: string): DemandeDocumentA4 {
    return documentModule({
      module,
      fiches,
      titre,
      orientation: orientations[sorte],
      sorte,
      structure,
      maintenant: maintenant(),
      alignement: p.alignement,
    });
  }
  const demandeFiche = (fiche: Fiche) => demande('fiche', [fiche], titreFiche(module));

  async function exporter(d: DemandeDocumentA4, ouvrirApres = false) {
    const nom = nomFichierExport(module.id, d.orientation, maintenant().getTime());
    const issue = await exporterPdf(dependances.exportPdf(), d, nom, ouvrirApres);
    p.annoncer(messageIssueExport(issue, d.orientation));
  }

  async function imprimer(d: DemandeDocumentA4) {
    try {
      p.annoncer(messageImpression(await dependances.imprimer(d), d.orientation));
    } catch (erreur) {
      p.annoncer(messageErreurImpression(messageErreur(erreur)));
    }
  }

  async function partagerWhatsApp(fiche: Fiche) {
    await ouvrirWhatsApp(dependances.ouvrirLien, resumeWhatsApp(module, fiche, structure));
    p.annoncer(MESSAGE_WHATSAPP_OUVERT);
  }

  async function faireFicheVierge() {
    const o = orientationFicheVierge(listeChoisie, orientationMemorisee(stockage, 'vierge'));
    const { message } = await ficheVierge(dependances.exportPdf(), module, structure, o, maintenant());
    p.annoncer(message);
  }

  function proprietesApercu(ouvert: NonNullable<ApercuOuvert>): ProprietesApercuA4 {
    const titre = ouvert.sorte === 'fiche' ? titreFiche(module) : titreEtat(module);
    const d = demande(ouvert.sorte, ouvert.fiches, titre);
    const seule = ouvert.fiches.length === 1 ? ouvert.fiches[0] : undefined;
    return {
      demande: d,
      sorte: ouvert.sorte,
      nomFichierPartage: nomFichierPartage(module.id, d.orientation),
      statut: p.message ?? undefined,
      maintenant,
      surOrientation: (o) => choisirOrientation(ouvert.sorte, o),
      surImprimer: () => imprimer(d),
      surEnregistrer: () => exporter(d),
      surOuvrirExterne: () => exporter(d, true),
      partagerWhatsApp: seule ? () => void partagerWhatsApp(seule) : undefined,
      partagerPdf: seule
        ? undefined
        : async (nom) => {
            const issue = await exporterPdf(dependances.exportPdf(), d, nom);
            if (issue.ok) return reussi({ chemin: issue.valeur.chemin });
            // Le rendu a échoué : « Partage PDF impossible. » dans l'aperçu.
            if (echecDuRendu(issue)) throw new Error(issue.message);
            return echoue(issue.message);
          },
      surFermer: () => setApercu(null),
    };
  }

  return {
    orientations,
    choisirOrientation,
    apercuOuvert: apercu !== null,
    proprietesApercu: apercu ? proprietesApercu(apercu) : null,
    fermerApercu: () => setApercu(null),
    apercuFiche: (fiche: Fiche) => setApercu({ sorte: 'fiche', fiches: [fiche] }),
    apercuListe: (visibles: readonly Fiche[]) => setApercu({ sorte: 'liste', fiches: [...visibles] }),
    imprimerFiche: (fiche: Fiche) => imprimer(demandeFiche(fiche)),
    exporterFiche: (fiche: Fiche) => exporter(demandeFiche(fiche)),
    // Les lignes visibles sélectionnées, dans l'ordre de la liste.
    exporterSelection: (fiches: readonly Fiche[]) => exporter(demande('liste', fiches, titreSelection(module))),
    partagerWhatsApp,
    ficheVierge: faireFicheVierge,
  };
}

export type DocumentsModule = ReturnType<typeof useDocumentsModule>;
