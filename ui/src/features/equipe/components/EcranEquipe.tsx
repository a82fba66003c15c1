// Écran Équipe côté Propriétaire : formulaire du collaborateur, invitation courante, vérification
// d'un code à la main et comptes de l'appareil. La coquille ne l'ouvre qu'au poste, pour un compte
// qui a le droit de gérer l'équipe ; le cœur vérifie ce droit à chaque commande.
import { useMemo, useState } from 'react';
import { BlocInvitation } from '@/features/equipe/components/BlocInvitation';
import { FormulaireCollaborateur } from '@/features/equipe/components/FormulaireCollaborateur';
import { TableComptes } from '@/features/equipe/components/TableComptes';
import { VerificationCode } from '@/features/equipe/components/VerificationCode';
import { DEPENDANCES_PAGE, type DependancesEquipe } from '@/features/equipe/domain/dependances';
import { messageInvitation, NOM_WIFI_DEFAUT } from '@/features/equipe/domain/message-invitation';
import { useEquipe } from '@/features/equipe/domain/useEquipe';
import type { Compte, Structure } from '@/shared/comptes/compte';
import { trouverPays } from '@/shared/comptes/pays';
import { ouvrirWhatsApp } from '@/shared/documents/whatsapp';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { NOM_PRODUIT } from '@/shared/produit';
import '@/features/equipe/components/equipe.css';

export interface ProprietesEcranEquipe {
  source: SourceDonnees;
  compte: Compte;
  structure: Pick<Structure, 'paysCode'>;
  dependances?: DependancesEquipe;
}

export function EcranEquipe({ source, compte, structure, dependances = DEPENDANCES_PAGE }: ProprietesEcranEquipe) {
  const equipe = useEquipe(source, dependances);
  const [nomWifi, setNomWifi] = useState(NOM_WIFI_DEFAUT);
  const { invitation } = equipe;
  const texteInvitation = useMemo(
    () => (invitation ? messageInvitation(NOM_PRODUIT, invitation, nomWifi, compte.nom_complet, dependances.horloge) : ''),
    [invitation, nomWifi, compte.nom_complet, dependances.horloge],
  );

  return (
    <section className="ecran-equipe" data-testid="ecran-equipe">
      {equipe.message && (
        <p
          className={equipe.message.erreur ? 'message-erreur' : 'message-succes'}
          data-testid="message-equipe"
          role={equipe.message.erreur ? 'alert' : 'status'}
        >
          {equipe.message.texte}
        </p>
      )}
      <FormulaireCollaborateur
        indicatif={trouverPays(structure.paysCode).indicatif}
        nomWifi={nomWifi}
        definirNomWifi={setNomWifi}
        occupe={equipe.occupe}
        creer={equipe.creer}
      />
      {invitation && (
        <BlocInvitation
          source={source}
          invitation={invitation}
          message={texteInvitation}
          copier={equipe.copier}
          envoyerWhatsApp={() => ouvrirWhatsApp(dependances.ouvrirLien, texteInvitation, invitation.telephone_whatsapp).then(() => undefined)}
        />
      )}
      <VerificationCode occupe={equipe.occupe} valider={equipe.validerCode} />
      <section className="section-equipe" aria-labelledby="titre-comptes">
        <h2 id="titre-comptes">Comptes de cet appareil</h2>
        <TableComptes
          comptes={equipe.comptes}
          occupe={equipe.occupe}
          inviter={(c) => void equipe.inviter(c)}
          definirActif={(c, actif) => void equipe.definirActif(c, actif)}
        />
      </section>
    </section>
  );
}
