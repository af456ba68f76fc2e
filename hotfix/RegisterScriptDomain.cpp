/*
 * Fills a script domain with what gameplay code needs before it runs, in one pass numbered 1 to
 * 18. Shapes are the parameter and return types of delegates. Each conversion to an engine
 * callback that takes parameters follows the registration of the shape it starts from. The
 * conversion functions are built once per process and shared by every domain passed in, so they
 * keep no domain of their own and look it up from the delegate they are given. The binding list
 * comes last and is walked in its stored order.
 */
#include "hotfix/RegisterScriptDomain.h"

#include <string>
#include <vector>

#include "hotfix/Adapt_IMessage.h"
#include "hotfix/EnumeratorAdapter.h"
#include "hotfix/SceneComponentAdapter.h"
#include "script/ScriptError.h"

namespace GameWork {

// Managed names of the types the registrations speak of.
namespace types {
constexpr const char* kMessage = "GameWork.Proto.IMessage";  // what Adapt_IMessage.Adaptor stands for
constexpr const char* kNetArgs = "GameWork.NetArgs";
constexpr const char* kBool = "System.Boolean";
constexpr const char* kFloat = "System.Single";
constexpr const char* kInt = "System.Int32";
constexpr const char* kObject = "System.Object";
constexpr const char* kEventData = "Engine.UI.PointerEventData";
}  // namespace types

namespace {

// The generated call bindings, in the order the gameplay code was built against.
const std::vector<std::string>& BoundTypes() {
    // Built on the first call and returned by reference afterwards, so every domain is given the
    // same names in the same order. The names are managed type names: in the last entry, `1 marks
    // a generic type with one type parameter and the brackets hold its argument.
    static const std::vector<std::string> names = {"System.Int32",
                                                   "System.Single",
                                                   "System.Int64",
                                                   "System.Object",
                                                   "System.String",
                                                   "System.Array",
                                                   "Engine.Vector2",
                                                   "Engine.Vector3",
                                                   "Engine.Quaternion",
                                                   "Engine.GameObject",
                                                   "Engine.Object",
                                                   "Engine.Transform",
                                                   "Engine.UI.RectTransform",
                                                   "CLRBindingTestClass",
                                                   "Engine.Time",
                                                   "Engine.Debug",
                                                   "Engine.SpriteRenderer",
                                                   "Engine.UI.Image",
                                                   "Engine.UI.InputField",
                                                   "Engine.UI.Button",
                                                   "Engine.UI.Text",
                                                   "Engine.Input",
                                                   "Engine.Screen",
                                                   "Engine.Camera",
                                                   "Engine.UI.Toggle",
                                                   "Engine.UI.Slider",
                                                   "Engine.UI.CanvasGroup",
                                                   "Engine.UI.ScrollRect",
                                                   "Engine.Animator",
                                                   "Engine.Animation",
                                                   "Engine.Material",
                                                   "ImageText",
                                                   "GameWork.ResourceManager",
                                                   "GameWork.SoundManager",
                                                   "System.Collections.Generic.List`1[System.Object]"};
    return names;
}

// A conversion hands the script delegate on as the callback type the engine
// asks for; it only checks that the delegate has the shape it converts from.
// One function per shape for the whole process.
script::ScriptDomain::DelegateConversion conversionFrom(const script::DelegateShape& from) {
    // The shape is captured by value because callers pass a temporary DelegateShape, while the
    // returned function lives on in a static and in the domains it is registered with.
    return [from](const script::ScriptObject& incoming) -> script::ScriptObject {
        // A null delegate stays null, so assigning null to a callback does not raise a conversion
        // error.
        if (!incoming) return incoming;
        // The domain comes from the delegate itself, which lets one function serve several
        // domains. Where no domain is found there is nothing to ask for the shape, and the
        // delegate is passed on without the check.
        auto domain = script::ScriptDomain::of(incoming.domainState());
        // The shapes must be equal: a delegate taking System.Boolean that reaches the
        // System.Single conversion ends in a ScriptError.
        if (domain && !(domain->ShapeOf(incoming) == from))
            throw script::ScriptError("script domain: cannot convert a delegate of shape " +
                                      domain->ShapeOf(incoming).describe() + " from " + from.describe());
        // The same script object is returned, not a wrapper, so its identity survives the
        // conversion.
        return incoming;
    };
}

}  // namespace

// The trailing numbers record the order of the steps; keep them in line with the code when a step
// is added or moved. A method shape lists parameters only and stands for a void delegate, while a
// function shape takes its return type as the last argument.
void RegisterScriptDomain(script::ScriptDomain& d) {
    using namespace types;
    using script::DelegateShape;
    // AddScriptComponent looks this adapter up by the script class and raises
    // System.InvalidOperationException when the domain has none.
    d.RegisterCrossDomainAdapter(std::make_shared<SceneComponentAdapter>());  // 1
    // ScriptCoroutine::adapt depends on this one: without it no script iterator can be started as
    // a coroutine.
    d.RegisterCrossDomainAdapter(std::make_shared<EnumeratorAdapter>());      // 2
    d.RegisterCrossDomainAdapter(std::make_shared<Adapt_IMessage>());         // 3
    // No parameters and a message as the result, the shape of a factory that yields messages.
    d.RegisterFunctionShape({}, kMessage);                                    // 4
    d.RegisterMethodShape({kNetArgs});                                        // 5
    // 6: script classes are ordinary managed classes here, so the JSON
    // library's generic conversions reach them as they are; the redirection
    // is kept for the code that looks it up.
    d.RegisterMethodRedirection("Newtonsoft.Json.JsonConvert.DeserializeObject<T>",
                                [](script::ScriptDomain&, std::span<const script::Value>) { return script::Value{}; });
    // Void shapes with one argument each. Steps 12 and 15 convert from the bool and float ones;
    // the int and object shapes have no conversion in this function.
    d.RegisterMethodShape({kBool});    // 7
    d.RegisterMethodShape({kFloat});   // 8
    d.RegisterMethodShape({kInt});     // 9
    d.RegisterMethodShape({kObject});  // 10
    // Static, so these are created on the first call and reused for later domains. None of them
    // captures d, which may be gone by the time another domain uses them.
    static const auto action = conversionFrom(DelegateShape{{}, "System.Void"});
    static const auto boolAction = conversionFrom(DelegateShape{{kBool}, "System.Void"});
    static const auto eventAction = conversionFrom(DelegateShape{{kEventData}, "System.Void"});
    static const auto floatAction = conversionFrom(DelegateShape{{kFloat}, "System.Void"});
    // Takes two messages and returns an int, as System.Comparison does: negative, zero or positive
    // for less, equal or greater.
    static const auto comparison = conversionFrom(DelegateShape{{kMessage, kMessage}, kInt});
    // The arguments are the callback type the engine asks for, the shape the script delegate must
    // have, and the function that turns one into the other. The shape given here and the one
    // inside the function have to agree, or the function would reject the delegates it is
    // registered for.
    d.RegisterDelegateConversion("Engine.UI.UIAction", DelegateShape{{}, "System.Void"}, action);  // 11
    d.RegisterDelegateConversion("Engine.UI.UIAction`1[System.Boolean]", DelegateShape{{kBool}, "System.Void"},
                                 boolAction);  // 12
    // Registered just ahead of step 14, which converts from this shape.
    d.RegisterMethodShape({kEventData});       // 13
    d.RegisterDelegateConversion("Engine.UI.UIAction`1[Engine.UI.PointerEventData]",
                                 DelegateShape{{kEventData}, "System.Void"}, eventAction);  // 14
    d.RegisterDelegateConversion("Engine.UI.UIAction`1[System.Single]", DelegateShape{{kFloat}, "System.Void"},
                                 floatAction);            // 15
    // The shape behind the comparison in step 17; message lists sorted by script code use such a
    // delegate.
    d.RegisterFunctionShape({kMessage, kMessage}, kInt);  // 16
    d.RegisterDelegateConversion("System.Comparison`1[GameWork.Proto.IMessage]",
                                 DelegateShape{{kMessage, kMessage}, kInt}, comparison);  // 17
    for (const std::string& type : BoundTypes()) d.RegisterCallBindings(type);            // 18
}

}  // namespace GameWork
