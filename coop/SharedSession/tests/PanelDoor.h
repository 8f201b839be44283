// The panel operations that the plug-in object keeps to itself, reached by the
// tests that drive its pages as a user would.
#pragma once

#include "SharedSession.h"

#include <string>

namespace sstest {

class PanelDoor {
public:
    static void ShowPanelPage(coop::CSharedSession& session, coop::SessionPage page,
                              const std::string& email = std::string())
    {
        session.ShowPanelPage(page, email);
    }
    static std::string GetStoredLogin(const coop::CSharedSession& session) { return session.GetStoredLogin(); }
    static void StoreLogin(coop::CSharedSession& session, const std::string& email) { session.StoreLogin(email); }
    static void SignIn(coop::CSharedSession& session, const std::string& email, const std::string& password)
    {
        session.SignIn(email, password);
    }
};

}  // namespace sstest
