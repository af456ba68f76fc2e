// GameManager.DoCoroutine for gameplay code: runs a script iterator as a
// frame task of the manager (hotfix/ScriptCoroutine.cpp).
using System.Collections;
using System.Runtime.CompilerServices;

namespace GameWork {

public partial class GameManager {
    public void DoCoroutine(IEnumerator routine) { __DoCoroutine1(Engine.Bridge.Id(this), routine); }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void __DoCoroutine1(long self, object routine);
}

}
