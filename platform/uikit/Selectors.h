// The selectors of the view and controller classes (and of their data source and delegate
// protocols) that other code sends, overrides or hooks, spelled as the host spells them. A
// constant is named by the selector's first keyword, or by all its keywords where several share
// the first (the questions a data source or delegate is asked).
#pragma once

namespace uikit::sel {

// A selector with no colon takes no argument. Each colon marks one argument, so
// "popToViewController:animated:" takes two.
inline constexpr const char* becomeFirstResponder = "becomeFirstResponder";
// With no colon this is the getter, not one of the data source questions that begin
// "collectionView:".
inline constexpr const char* collectionView = "collectionView";
inline constexpr const char* collectionViewCellForItemAtIndexPath =
    "collectionView:cellForItemAtIndexPath:";
inline constexpr const char* collectionViewNumberOfItemsInSection =
    "collectionView:numberOfItemsInSection:";
// It takes two arguments. It is named by its first keyword alone because no other selector here
// shares it.
inline constexpr const char* dismissViewControllerAnimated =
    "dismissViewControllerAnimated:completion:";
inline constexpr const char* gestureRecognizerShouldBegin = "gestureRecognizerShouldBegin:";
inline constexpr const char* gestureRecognizerShouldReceiveTouch =
    "gestureRecognizer:shouldReceiveTouch:";
// Every keyword is spelled out because "gestureRecognizer:" is also the first keyword of
// shouldReceiveTouch.
inline constexpr const char* gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer =
    "gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:";
inline constexpr const char* isEditing = "isEditing";
inline constexpr const char* isFirstResponder = "isFirstResponder";
inline constexpr const char* loadView = "loadView";
inline constexpr const char* navigationController = "navigationController";
// Both of these take the collection or table view as their only argument.
inline constexpr const char* numberOfSectionsInCollectionView = "numberOfSectionsInCollectionView:";
inline constexpr const char* numberOfSectionsInTableView = "numberOfSectionsInTableView:";
inline constexpr const char* popToRootViewControllerAnimated = "popToRootViewControllerAnimated:";
// The name stops at the first keyword, so the "animated:" argument is not part of it.
inline constexpr const char* popToViewController = "popToViewController:animated:";
inline constexpr const char* popViewControllerAnimated = "popViewControllerAnimated:";
inline constexpr const char* presentViewController = "presentViewController:animated:completion:";
inline constexpr const char* pushViewController = "pushViewController:animated:";
inline constexpr const char* resignFirstResponder = "resignFirstResponder";
// The setter takes the flag and an animated flag, while isEditing takes no argument.
inline constexpr const char* setEditing = "setEditing:animated:";
inline constexpr const char* setTitle = "setTitle:";
inline constexpr const char* setViewControllers = "setViewControllers:animated:";
// The table questions all share the first keyword "tableView:", so each is named by all its
// keywords, and each passes the table as its first argument.
inline constexpr const char* tableViewCanEditRowAtIndexPath = "tableView:canEditRowAtIndexPath:";
inline constexpr const char* tableViewCellForRowAtIndexPath = "tableView:cellForRowAtIndexPath:";
inline constexpr const char* tableViewCommitEditingStyleForRowAtIndexPath =
    "tableView:commitEditingStyle:forRowAtIndexPath:";
inline constexpr const char* tableViewDidDeselectRowAtIndexPath =
    "tableView:didDeselectRowAtIndexPath:";
inline constexpr const char* tableViewDidSelectRowAtIndexPath =
    "tableView:didSelectRowAtIndexPath:";
inline constexpr const char* tableViewEditingStyleForRowAtIndexPath =
    "tableView:editingStyleForRowAtIndexPath:";
inline constexpr const char* tableViewHeightForRowAtIndexPath =
    "tableView:heightForRowAtIndexPath:";
inline constexpr const char* tableViewNumberOfRowsInSection = "tableView:numberOfRowsInSection:";
inline constexpr const char* tableViewTitleForFooterInSection =
    "tableView:titleForFooterInSection:";
inline constexpr const char* tableViewTitleForHeaderInSection =
    "tableView:titleForHeaderInSection:";
inline constexpr const char* textFieldDidBeginEditing = "textFieldDidBeginEditing:";
inline constexpr const char* textFieldDidEndEditing = "textFieldDidEndEditing:";
// Each appearance callback takes one animated flag, while loadView, viewDidLoad,
// viewDidLayoutSubviews and viewDidUnload take none.
inline constexpr const char* viewDidAppear = "viewDidAppear:";
inline constexpr const char* viewDidDisappear = "viewDidDisappear:";
inline constexpr const char* viewDidLayoutSubviews = "viewDidLayoutSubviews";
inline constexpr const char* viewDidLoad = "viewDidLoad";
inline constexpr const char* viewDidUnload = "viewDidUnload";
inline constexpr const char* viewWillAppear = "viewWillAppear:";
inline constexpr const char* viewWillDisappear = "viewWillDisappear:";

}  // namespace uikit::sel
