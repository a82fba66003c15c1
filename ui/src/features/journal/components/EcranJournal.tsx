// Journal d'audit : les 80 dernières entrées lues à l'ouverture, et la vérification de toute
// la chaîne à la demande, par étapes dont la progression s'affiche.
import { useEffect, useState } from 'react';
import { empreinteAbregee, horodatageAffiche, messageVerification, progressionVerification } from '@/features/journal/domain/presentation-journal';
import type { EntreeJournal } from '@/shared/donnees/formes';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';

export function EcranJournal({ source }: { source: SourceDonnees }) {
  const [entrees, setEntrees] = useState<EntreeJournal[]>([]);
  const [erreurLecture, setErreurLecture] = useState('');
  const [resultat, setResultat] = useState<{ texte: string; anomalie: boolean } | null>(null);
  const [verification, setVerification] = useState(false);
  // Entrées déjà vérifiées pendant une vérification par étapes.
  const [progression, setProgression] = useState<number | null>(null);

  useEffect(() => {
    let actif = true;
    source.lireJournalRecent().then((r) => {
      if (!actif) return;
      if (r.ok) setEntrees(r.valeur);
      else setErreurLecture(r.message);
    });
    return () => {
      actif = false;
    };
  }, [source]);

  async function verifier() {
    setVerification(true);
    setProgression(0);
    const r = await source.verifierJournal(setProgression);
    setVerification(false);
    setProgression(null);
    setResultat(r.ok ? { texte: messageVerification(r.valeur), anomalie: !r.valeur.intact } : { texte: r.message, anomalie: true });
  }

  return (
    <section className="ecran-journal" data-testid="ecran-journal">
      <div className="entete-ecran">
        <h1>Journal d'audit chaîné (SHA-256)</h1>
        <button type="button" className="bouton bouton--primaire" data-testid="btn-verifier-journal" disabled={verification} onClick={verifier}>
          Vérifier l'intégrité SHA-256
        </button>
      </div>
      {progression !== null && (
        <p className="message-info" data-testid="progression-journal" role="status">
          {progressionVerification(progression)}
        </p>
      )}
      {resultat && (
        <p
          className={resultat.anomalie ? 'message-erreur' : 'message-succes'}
          data-testid="resultat-journal"
          role={resultat.anomalie ? 'alert' : 'status'}
        >
          {resultat.texte}
        </p>
      )}
      {erreurLecture && (
        <p className="message-erreur" role="alert">
          {erreurLecture}
        </p>
      )}
      <div className="tableau-defilant">
        <table className="tableau-journal">
          <thead>
            <tr>
              <th scope="col">Horodatage UTC</th>
              <th scope="col">Utilisateur</th>
              <th scope="col">Action</th>
              <th scope="col">Cible</th>
              <th scope="col">Empreinte</th>
            </tr>
          </thead>
          <tbody>
            {entrees.map((e) => (
              <tr key={e.id}>
                <td className="cellule-horodatage" data-libelle="Horodatage UTC">
                  {horodatageAffiche(e.horodatage)}
                </td>
                <td data-libelle="Utilisateur">{e.utilisateur}</td>
                <td data-libelle="Action">{e.action}</td>
                <td className="cellule-cible" data-libelle="Cible">
                  {e.cible}
                </td>
                <td data-libelle="Empreinte">
                  <code>{empreinteAbregee(e.hash_courant)}</code>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}
