// The controls every screen shares.
export { Button, type ButtonProps, type ButtonVariant, type ButtonSize } from "./Button";
export { BusyButton, type BusyButtonProps } from "./BusyButton";
export { BackButton } from "./BackButton";
export { PageHeader } from "./PageHeader";
export { LoadingBlock } from "./LoadingBlock";
export { Input } from "./Input";
export { Label } from "./Label";
export { Field } from "./Field";
export { PasswordInput } from "./PasswordInput";
export { Card, CardHeader, CardTitle, CardDescription, CardContent, CardFooter } from "./Card";
export { Alert, AlertTitle, AlertDescription, type AlertVariant } from "./Alert";
export { Badge, type BadgeVariant } from "./Badge";
export { cn } from "./classNames";
export { ConfirmDialog } from "./ConfirmDialog";
