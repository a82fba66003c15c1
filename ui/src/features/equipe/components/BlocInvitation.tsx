// Invitation courante : code, lien exact, message WhatsApp, copies, partage et code QR du lien.
import { useEffect, useState } from 'react';
import { ANNONCE_LIEN_COPIE, ANNONCE_MESSAGE_COPIE } from '@/features/equipe/domain/copie';
import type { InvitationEquipe } from '@/shared/donnees/equipe';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';

export const TAILLE_QR_EQUIPE = 200;

export interface ProprietesBlocInvitation {
  source: SourceDonnees;
  invitation: InvitationEquipe;
  message: string;
  copier(texte: string, annonce: string): Promise<void>;
  envoyerWhatsApp(): Promise<void>;
}

export function BlocInvitation({ source, invitation, message, copier, envoyerWhatsApp }: ProprietesBlocInvitation) {
  const lien = invitation.lien_local;
  const [qr, setQr] = useState<{ lien: string; svg: string } | null>(null);

  useEffect(() => {
    let actif = true;
    void source.qrCodeSvg(lien, TAILLE_QR_EQUIPE).then((r) => {
      if (actif && r.ok) setQr({ lien, svg: r.valeur });
    });
    return () => {
      actif = false;
    };
  }, [source, lien]);

  return (
    <section className="bloc-invitation" data-testid="bloc-invitation" aria-label="Invitation en cours">
      <div className="bloc-invitation__texte">
        <p>
          Code d'invitation 15 minutes : <strong data-testid="code-invitation-genere">{invitation.code}</strong>
        </p>
        <p className="bloc-invitation__lien">
          Lien exact : <code data-testid="lien-invitation-genere">{lien}</code>
        </p>
        <pre className="bloc-invitation__message" data-testid="message-invitation">
          {message}
        </pre>
        <div className="actions-equipe">
          <button type="button" className="bouton bouton--secondaire" onClick={() => void copier(lien, ANNONCE_LIEN_COPIE)}>
            Copier le lien
          </button>
          <button type="button" className="bouton bouton--secondaire" onClick={() => void copier(message, ANNONCE_MESSAGE_COPIE)}>
            Copier l'invitation
          </button>
          <button type="button" className="bouton bouton--primaire" onClick={() => void envoyerWhatsApp()}>
            Envoyer sur WhatsApp
          </button>
        </div>
      </div>
      {qr?.lien === lien && (
        <figure className="carte-qr">
          <img src={qr.svg} width={176} height={176} alt={`QR Code invitation ${invitation.code}`} data-testid="qr-invitation-wifi" />
          <figcaption>Scanner pour rejoindre</figcaption>
        </figure>
      )}
    </section>
  );
}
