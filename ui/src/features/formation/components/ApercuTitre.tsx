// Aperçu modal d'un titre (certificat ou diplôme) tel qu'il sera imprimé, et son
// téléchargement en PDF rendu par le cœur. L'aperçu reste ouvert après le téléchargement.
import { useEffect, useRef } from 'react';
import { textesApercu, type DemandeTitre } from '@/features/formation/domain/titre';
import { EDITEUR } from '@/shared/editeur/editeur';
import { Icone } from '@/shared/icone/Icone';
import { NOM_PRODUIT } from '@/shared/produit';

export interface ProprietesApercuTitre {
  demande: DemandeTitre;
  occupe: boolean;
  // Issue du téléchargement, montrée dans la boîte (l'écran derrière est caché par le voile).
  message?: string | undefined;
  fermer: () => void;
  telecharger: () => void;
}

export function ApercuTitre({ demande, occupe, message = '', fermer, telecharger }: ProprietesApercuTitre) {
  const boite = useRef<HTMLDivElement>(null);
  const t = textesApercu(demande, EDITEUR.nom, NOM_PRODUIT);
  useEffect(() => {
    boite.current?.querySelector<HTMLElement>('button')?.focus();
  }, []);
  return (
    <div
      className="voile-dialogue voile-titre"
      onPointerDown={(e) => {
        if (e.target === e.currentTarget) fermer();
      }}
    >
      <div
        ref={boite}
        className="dialogue-titre"
        role="dialog"
        aria-modal="true"
        aria-label="Titre officiel KORVAN"
        data-testid="apercu-titre"
        onKeyDown={(e) => {
          if (e.key === 'Escape') fermer();
        }}
      >
        <div className="dialogue-titre__barre">
          <h2 className="dialogue-titre__titre">{t.titreDialogue}</h2>
          <button type="button" className="bouton" onClick={fermer}>
            <Icone nom="fermer" taille={18} />
            Fermer
          </button>
        </div>

        <div className="feuille-titre">
          <div className="feuille-titre__bande" aria-hidden="true">
            <span />
            <span />
          </div>
          <div className="feuille-titre__entete">
            <div className="feuille-titre__editeur">
              <strong>{EDITEUR.nom}</strong>
              <em>{EDITEUR.slogan}</em>
              <span>WhatsApp officiel : {EDITEUR.assistanceWhatsApp}</span>
            </div>
            <img className="feuille-titre__logo" src={EDITEUR.logo} alt={`Logo ${EDITEUR.nom}`} />
            <div className="feuille-titre__references">
              <strong>Réf. : {demande.reference}</strong>
              <span>Réussite : {demande.dateReussite}</span>
              <span>Délivré le : {demande.dateDelivrance}</span>
            </div>
          </div>
          <div className="feuille-titre__filet" aria-hidden="true" />
          <p className="feuille-titre__entete-titre">{t.entete}</p>
          <p className="feuille-titre__decerne">Décerné à</p>
          <p className="feuille-titre__apprenant">{demande.apprenant}</p>
          <p className="feuille-titre__declaration">{t.declaration}</p>
          <div className="feuille-titre__signature">
            <span className="feuille-titre__lieu">Fait à Brazzaville, le {demande.dateDelivrance}</span>
            <span className="feuille-titre__pour">POUR {EDITEUR.nom}</span>
            <strong className="feuille-titre__signataire-titre">{EDITEUR.signataire.titre}</strong>
            <span className="feuille-titre__images">
              <img src={EDITEUR.signataire.signature} alt="Signature" />
              <img src={EDITEUR.signataire.cachet} alt={`Cachet ${EDITEUR.nom}`} />
            </span>
            <strong className="feuille-titre__signataire">{EDITEUR.signataire.nom}</strong>
          </div>
        </div>

        <div className="dialogue-titre__actions">
          {message !== '' && (
            <p className="dialogue-titre__message" role="status" data-testid="message-apercu-titre">
              {message}
            </p>
          )}
          <button type="button" className="bouton bouton--primaire" data-testid="telecharger-titre-pdf" disabled={occupe} onClick={telecharger}>
            <Icone nom="exporter" taille={18} />
            Télécharger en PDF officiel
          </button>
        </div>
      </div>
    </div>
  );
}
