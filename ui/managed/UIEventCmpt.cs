// UIEventCmpt's one callback, which gameplay code sets and calls and the
// shell never touches, so it lives on the managed side: one per component,
// dropped once its component is destroyed.
using System;
using System.Collections.Generic;

public partial class UIEventCmpt {
    static readonly Dictionary<long, Action> beginDrag = new Dictionary<long, Action>();

    public Action OnBeginDrag {
        get {
            Action call;
            return beginDrag.TryGetValue(m_id, out call) && IsAlive ? call : null;
        }
        set {
            ForgetDestroyed();
            if (value == null) beginDrag.Remove(m_id);
            else beginDrag[m_id] = value;
        }
    }

    static void ForgetDestroyed() {
        List<long> gone = null;
        foreach (long id in beginDrag.Keys)
            if (!Engine.Bridge.IsAlive(id)) (gone ?? (gone = new List<long>())).Add(id);
        if (gone != null) foreach (long id in gone) beginDrag.Remove(id);
    }
}
