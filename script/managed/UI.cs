// The UI events of the engine's widgets for gameplay code: listeners are
// script delegates of the callback types below, handed to the shell through
// the delegate conversions the domain registered (only those types are UI
// callbacks). The widgets' other members are generated.
using System;
using System.Runtime.CompilerServices;

namespace Engine.UI {

public delegate void UIAction();
public delegate void UIAction<T>(T arg);

// What a pointer event tells its listeners.
public sealed class PointerEventData {
    public int pointerId;
    public int button;  // 0 left, 1 right, 2 middle
    public Vector2 position;
    public Vector2 delta;
    public Vector2 pressPosition;
    public int clickCount;
    public bool dragging;
    public GameObject pointerEnter;
    public GameObject pointerPress;

    // The shell fills the vectors in one call.
    void SetVectors(float px, float py, float dx, float dy, float sx, float sy) {
        position = new Vector2(px, py);
        delta = new Vector2(dx, dy);
        pressPosition = new Vector2(sx, sy);
    }
}

public enum EventTriggerType { PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag }

// An event of one widget; listeners stay until the widget goes or they are removed.
public sealed class UIEvent {
    readonly Object owner;
    readonly string name;
    internal UIEvent(Object owner, string name) { this.owner = owner; this.name = name; }
    public void AddListener(UIAction call) { Events.Add(Bridge.Id(owner), name, -1, call); }
    public void RemoveAllListeners() { Events.RemoveAll(Bridge.Id(owner), name); }
}

public sealed class UIEvent<T> {
    readonly Object owner;
    readonly string name;
    internal UIEvent(Object owner, string name) { this.owner = owner; this.name = name; }
    public void AddListener(UIAction<T> call) { Events.Add(Bridge.Id(owner), name, -1, call); }
    public void RemoveAllListeners() { Events.RemoveAll(Bridge.Id(owner), name); }
}

public partial class Button { public UIEvent onClick { get { return new UIEvent(this, "onClick"); } } }
public partial class Toggle { public UIEvent<bool> onValueChanged { get { return new UIEvent<bool>(this, "onValueChanged"); } } }
public partial class Slider { public UIEvent<float> onValueChanged { get { return new UIEvent<float>(this, "onValueChanged"); } } }
public partial class EventTrigger {
    public void AddListener(EventTriggerType type, UIAction<PointerEventData> call) { Events.Add(m_id, "trigger", (int)type, call); }
}

static class Events {
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Add(long widget, string evt, int trigger, Delegate call);
    [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RemoveAll(long widget, string evt);
}

}
