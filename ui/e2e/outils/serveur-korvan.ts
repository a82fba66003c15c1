// Lance korvan-tavelor --serve sur un port choisi par le système, avec un dossier de données
// neuf et un jeton connu, et attend la ligne « http://127.0.0.1:<port>/#jeton=<jeton> ».
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const racineDepot = fileURLToPath(new URL('../../../', import.meta.url));

export function cheminExecutable(): string {
  return process.env.KORVAN_EXE ?? path.join(racineDepot, 'build', 'korvan-tavelor');
}

export interface ServeurKorvan {
  adresse: string; // telle qu'imprimée, fragment compris
  origine: string; // http://127.0.0.1:<port>
  jeton: string;
  dossierDonnees: string;
  arreter(): Promise<void>;
}

const LIGNE_PRETE = /^http:\/\/127\.0\.0\.1:(\d+)\/#jeton=(\S+)$/;

function attendreFin(processus: ChildProcess, delaiMs: number): Promise<boolean> {
  if (processus.exitCode !== null || processus.signalCode !== null) return Promise.resolve(true);
  return new Promise((resoudre) => {
    const minuterie = setTimeout(() => resoudre(false), delaiMs);
    processus.once('exit', () => {
      clearTimeout(minuterie);
      resoudre(true);
    });
  });
}

export interface OptionsServeur {
  // Dossier de données déjà rempli (relance du programme sur les mêmes données) : il n'est pas
  // effacé à l'arrêt. Sans lui, un dossier neuf, effacé à l'arrêt.
  dossierDonnees?: string;
  delaiMs?: number;
  // Variables d'environnement ajoutées (KORVAN_ADRESSE_LAN, par exemple).
  env?: Record<string, string>;
}

export async function lancerServeur(jeton: string, options: OptionsServeur = {}): Promise<ServeurKorvan> {
  const delaiMs = options.delaiMs ?? 20_000;
  const executable = cheminExecutable();
  if (!existsSync(executable)) {
    throw new Error(`Exécutable introuvable : ${executable} (construire d'abord, ou fixer KORVAN_EXE)`);
  }
  const dossierFourni = options.dossierDonnees !== undefined;
  const dossierDonnees = options.dossierDonnees ?? (await mkdtemp(path.join(tmpdir(), 'korvan-e2e-donnees-')));
  const processus = spawn(executable, ['--serve', '--port', '0', '--data-dir', dossierDonnees], {
    // Données locales du programme (fichier d'état du serveur du réseau local, sessions gardées)
    // dans le dossier de données : aucun parcours ne voit les sessions d'un autre.
    env: { ...process.env, LOCALAPPDATA: path.join(dossierDonnees, 'donnees-locales'), ...options.env, KORVAN_JETON: jeton },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let erreurs = '';
  processus.stderr!.setEncoding('utf8').on('data', (morceau: string) => {
    erreurs = (erreurs + morceau).slice(-4000);
  });

  const arreter = async () => {
    if (processus.exitCode === null && processus.signalCode === null) {
      processus.kill('SIGTERM');
      if (!(await attendreFin(processus, 5000))) {
        processus.kill('SIGKILL');
        await attendreFin(processus, 5000);
      }
    }
    if (!dossierFourni) await rm(dossierDonnees, { recursive: true, force: true });
  };

  try {
    const adresse = await new Promise<string>((resoudre, rejeter) => {
      const lignes = createInterface({ input: processus.stdout! });
      const minuterie = setTimeout(
        () => rejeter(new Error(`Pas de ligne d'adresse après ${delaiMs} ms. Sortie d'erreur :\n${erreurs}`)),
        delaiMs,
      );
      lignes.on('line', (ligne) => {
        if (LIGNE_PRETE.test(ligne.trim())) {
          clearTimeout(minuterie);
          resoudre(ligne.trim());
        }
      });
      processus.once('exit', (code, signal) => {
        clearTimeout(minuterie);
        rejeter(new Error(`korvan-tavelor --serve s'est arrêté (code ${code}, signal ${signal}) :\n${erreurs}`));
      });
      processus.once('error', (erreur) => {
        clearTimeout(minuterie);
        rejeter(erreur);
      });
    });
    const [, port, jetonImprime] = LIGNE_PRETE.exec(adresse)!;
    return { adresse, origine: `http://127.0.0.1:${port}`, jeton: jetonImprime!, dossierDonnees, arreter };
  } catch (erreur) {
    await arreter();
    throw erreur;
  }
}
