// Placeholder until the module screen lands: the shell already routes here.
import { moduleParId } from '../../model/catalogue';

export function EcranModule({ moduleId }: { moduleId: string }) {
  const module = moduleParId(moduleId);
  return (
    <section class="korval-carte">
      <h2>{module.nom}</h2>
    </section>
  );
}
