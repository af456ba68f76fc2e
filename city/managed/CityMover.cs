// CityMover's path, end-of-path callback and direction and turn objects in
// their gameplay types: the path crosses as packed floats, the callback is
// held by the shell's mover (and mirrored here so gameplay code can read it
// back), the objects one by one.
using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using Engine;

public partial class CityMover {
    static readonly Dictionary<long, Action> moveEnd = new Dictionary<long, Action>();

    /// <summary>Starts walking the path of cells _list; null logs an error and clears the path.</summary>
    public void BegMove(List<Vector2> _list) {
        if (_list == null) {
            __BegMove(new byte[0], true);
            return;
        }
        var cells = new float[_list.Count * 2];
        for (int i = 0; i < _list.Count; i++) {
            cells[2 * i] = _list[i].x;
            cells[2 * i + 1] = _list[i].y;
        }
        var bytes = new byte[cells.Length * 4];
        Buffer.BlockCopy(cells, 0, bytes, 0, bytes.Length);
        __BegMove(bytes, false);
    }

    /// <summary>Called at the end of every path; stays set for later paths.</summary>
    public Action eOnMoveEnd {
        get {
            Action call;
            return moveEnd.TryGetValue(m_id, out call) && IsAlive ? call : null;
        }
        set {
            __SetMoveEnd(m_id, value);
            List<long> gone = null;
            foreach (long id in moveEnd.Keys)
                if (!Bridge.IsAlive(id)) (gone ?? (gone = new List<long>())).Add(id);
            if (gone != null) foreach (long id in gone) moveEnd.Remove(id);
            if (value == null) moveEnd.Remove(m_id);
            else moveEnd[m_id] = value;
        }
    }

    /// <summary>The direction objects: element i shows direction i + 1 (a copy); null empties the list.</summary>
    public GameObject[] stateList { get { return Objects(0); } set { SetObjects(0, value); } }
    /// <summary>The turn objects: element j shows turn state j + 1 (a copy); null empties the list.</summary>
    public GameObject[] turnList { get { return Objects(1); } set { SetObjects(1, value); } }

    GameObject[] Objects(int which) {
        var list = new GameObject[__ListCount(which)];
        for (int i = 0; i < list.Length; i++) list[i] = __ListItem(which, i);
        return list;
    }
    void SetObjects(int which, GameObject[] list) {
        __ResizeList(which, list == null ? 0 : list.Length);
        for (int i = 0; list != null && i < list.Length; i++) __SetListItem(which, i, list[i]);
    }

    [MethodImpl(MethodImplOptions.InternalCall)] static extern void __SetMoveEnd(long self, Action call);
}
