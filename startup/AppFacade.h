// Creates the managers, in their fixed order, when start-up begins.
#pragma once

namespace GameWork {

class AppFacade {
public:
    static AppFacade* Instance();
    void StartUp();

protected:
    void InitFramework();

private:
    AppFacade() = default;
};

}  // namespace GameWork
