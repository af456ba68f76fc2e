// Frame tasks of behaviours for gameplay code: a script iterator started on
// a behaviour (a script component included) runs each frame until it ends,
// is stopped, or the behaviour goes (hotfix/ScriptCoroutine.cpp).
using System.Collections;
using System.Runtime.CompilerServices;

namespace Engine {

public sealed class Coroutine {
    internal readonly long task;
    internal Coroutine(long task) { this.task = task; }
}

public partial class Behaviour {
    public Coroutine StartCoroutine(IEnumerator routine) { return new Coroutine(__StartCoroutine(m_id, routine)); }
    public void StopCoroutine(Coroutine routine) { if (routine != null) __StopCoroutine(m_id, routine.task); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern long __StartCoroutine(long self, object routine);
    [MethodImpl(MethodImplOptions.InternalCall)] static extern void __StopCoroutine(long self, long task);
}

}
